#pragma once

namespace qm {

// Saves the running game into a file (Save, at once, inside the script call) and loads a saved game
// when a load request ("$" and a file name) comes due: it replaces every level, hero and the scripts'
// state. The file is read and checked completely before anything of the running game changes; a file
// that cannot be loaded leaves the game as it was. Once the levels and the name of the current level
// are in place, it calls Game::ResumeLoadedLevel, which makes that level current and ready in a fixed
// order and runs its "OnLoad" (Level::ReadyAfterLoad); the music's track is restored after that. The
// saved games implement this; while the game has none, nothing is saved and no load request can be
// carried out. Save runs on the script thread while the main thread waits; load on the main thread.
class SavedGameLoader {
public:
    virtual ~SavedGameLoader() = default;
    // False (and the reason said on standard error) when the file could not be written; an older file
    // of that name is then left as it was.
    virtual bool saveGame(const char* file) = 0;
    // False (and the reason said on standard error) when the file could not be loaded; the game then
    // goes on as it was.
    virtual bool loadGame(const char* file) = 0;
};

} // namespace qm
