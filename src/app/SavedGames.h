#pragma once

#include "app/SavedGameLoader.h"

#include <string>

namespace qm {

struct SavedGame;

// The game's saved games, as files named by the scripts (player files: see PlayerFiles.h).
//
// Save writes the whole game at once into a temporary file beside the named one and renames it over
// the old file, so that a failed or interrupted save never destroys the save it would replace. A
// failed save is said on standard error and the game goes on.
//
// Load first reads the whole file into plain records and checks it (ReadSavedGame); only a file that
// passes replaces the running game, in this order: the load begins (Game::BeginLoadedGame), the
// display's own objects take their records, the footstep set is restored, the heroes are made anew,
// the scripts' variables are stored, the levels take their places, the heroes are shown, the current
// level is resumed (its "OnLoad" runs) and the music fades over to the saved track. A refused file is
// said on standard error, and the game goes on as it was, in the same level with the same variables.
class SavedGames final : public SavedGameLoader {
public:
    bool saveGame(const char* file) override;
    bool loadGame(const char* file) override;

    // Replaces the running game with one that has been read and checked.
    static void Restore(SavedGame& game);
};

} // namespace qm
