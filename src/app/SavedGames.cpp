/*
 * Carries out the saved-game requests. saveGame resolves a writable player path and writes the
 * whole game through WriteWholeFile. loadGame resolves the readable path and reads and checks the
 * file into a SavedGame; only on success does it hand that record to Restore, which applies it to
 * the process-wide objects. Both report failure on standard error under the name the script gave,
 * not the resolved path.
 */
#include "app/SavedGames.h"

#include "app/Game.h"
#include "app/Runtime.h"
#include "app/SavedGame.h"
#include "media/Display.h"
#include "media/MusicPlayer.h"
#include "platform/PlayerFiles.h"
#include "script/ScriptHost.h"
#include "world/HeroRoster.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace qm {

bool SavedGames::saveGame(const char* file) {
    std::string error;
    const std::string path = PlayerFileForWriting(file, error);
    // An empty path means PlayerFileForWriting found no place to write and left its reason in
    // `error`; the write is then not attempted.
    if (!path.empty() && WriteWholeFile(
                             path, [&error](std::FILE* out) { return WriteSavedGame(out, error); }, error))
        return true;
    std::fprintf(stderr, "quillmark: the game could not be saved to \"%s\": %s\n", file, error.c_str());
    return false;
}

bool SavedGames::loadGame(const char* file) {
    const std::string path = PlayerFileForReading(file);
    std::string error;
    SavedGame game;
    struct stat st;
    std::FILE* in = nullptr;
    // A folder is refused by stat first, since opening a folder for reading need not fail by
    // itself.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "it is a folder";
    } else if (!(in = std::fopen(path.c_str(), "rb"))) {
        error = std::strerror(errno);
    } else {
        const std::vector<ObjectKind> kinds =
            g_display ? g_display->savedObjectKinds() : std::vector<ObjectKind>();
        // A reader that fails without giving a reason still leaves a non-empty error, so the check
        // below sees the failure.
        if (!ReadSavedGame(in, kinds, game, error) && error.empty())
            error = "it is not a saved game of this game";
        std::fclose(in);
    }
    // Every failing branch above leaves a non-empty error, so an empty one means the file was read
    // and checked.
    if (!error.empty()) {
        std::fprintf(stderr, "quillmark: the saved game \"%s\" was not loaded (the game goes on): %s\n", file,
                     error.c_str());
        return false;
    }
    Restore(game);
    return true;
}

void SavedGames::Restore(SavedGame& game) {
    if (!g_game)
        return;
    HeroRoster* heroes = g_game->heroes();
    // While the game is replaced, heroes that are placed keep the positions they were saved with.
    if (heroes)
        heroes->setLoading(true);
    g_game->BeginLoadedGame();
    if (g_display)
        g_display->restoreSaved(game.display);
    g_game->SelectFootstepSet(game.currentSurface);
    if (heroes)
        heroes->restoreHeroes(game.heroes);
    // The variables are restored before ResumeLoadedLevel, so the level's OnLoad sees the saved
    // values.
    if (g_scripts)
        g_scripts->RestoreScriptState(game.scripts);
    g_game->AdoptLoadedLevels(std::move(game.levels), game.currentLevelName);
    g_game->ResumeLoadedLevel();
    if (heroes)
        heroes->setLoading(false);
    // The music is restored last, after the level's OnLoad has run.
    if (g_music)
        g_music->restoreTrack(game.musicTrack.c_str());
}

} // namespace qm
