#pragma once

#include "app/Level.h"
#include "media/Display.h"
#include "script/ValueBridge.h"
#include "world/ObjectKind.h"
#include "world/SavedHeroes.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qm {

// A saved game file, as this runtime writes it: one stream of little-endian 32-bit integers and
// floats, counted texts (length with the NUL, the bytes, the NUL) and fixed fields, with no header
// and no version. Its sections, in order:
//    1  the display: the 200 x 150 thumbnail (120000 bytes), the records of its own screen-fixed
//       objects and toolbars, the current toolbar's name
//    2  the footstep set in use
//    3  the primary hero's name, 20 bytes (all zero without a primary hero)
//    4  the hero count, then 5 every hero's record, then 6 each hero's leader and follower names
//       (counted, a count of 0 for none)
//    7  the scripts' variables (the script-state block of the value bridge)
//    8  the level count, then 9 every level's record (Level::Save), in the order of first visit
//   10  the name of the current level, 256 bytes
//   11  the music track, counted
//
// A saved game is read completely into these records before anything of the running game changes:
// a file that ends early, holds a count out of range, an unknown kind of scene object, a damaged
// record or bytes after its last section is refused as a whole.
struct SavedGame {
    static constexpr int32_t kMaxLevels = 500;
    static constexpr size_t kLevelNameBytes = 256;

    DisplaySavedBlock display;
    int32_t currentSurface = 0;
    SavedHeroes heroes; // the primary hero's name, the heroes and their parties
    SavedScriptState scripts;
    std::vector<std::unique_ptr<Level>> levels; // read back, without their modules yet
    std::string currentLevelName;
    std::string musicTrack;
};

// Reads a whole saved game into `game`, changing nothing else. `displayKinds` are the kinds of the
// display's own objects whose records the display's section holds (Display::savedObjectKinds). Needs
// the script host (g_scripts) for the script values. False, with the reason in `error`, for a file
// that cannot be a saved game of this game as it is.
bool ReadSavedGame(std::FILE* file, std::span<const ObjectKind> displayKinds, SavedGame& game,
                   std::string& error);

// Writes the running game: the display (g_display), the game's own fields and levels (g_game), the
// heroes, the scripts' variables (g_scripts) and the music track (g_music). False, with the reason
// in `error`, when a section cannot be written.
bool WriteSavedGame(std::FILE* file, std::string& error);

} // namespace qm
