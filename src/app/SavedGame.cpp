/*
 * Writes the running game as a saved game stream, in the section order that SavedGame.h gives, and
 * reads such a stream back into a SavedGame record without touching the running game. Writing
 * takes each section from its process-wide owner. Where that owner is absent, it writes an empty
 * section of the same shape; the scripts are the exception, and their absence fails the save.
 * Reading follows the same order and stops at the first bad section, with a reason in `error`. It
 * accepts the file only when nothing follows the music track and the current level is among the
 * levels read.
 */
#include "app/SavedGame.h"

#include "app/Game.h"
#include "app/Runtime.h"
#include "media/MusicPlayer.h"
#include "platform/FixedText.h"
#include "script/ScriptHost.h"
#include "world/HeroList.h"
#include "world/HeroRoster.h"
#include "world/RecordIo.h"

#include <cstring>
#include <vector>

namespace qm {
namespace {

// The track a game without music keeps: the one a music player starts with.
constexpr const char* kNoMusic = "Empty";

// A text in a fixed field of the file, padded with zeros after its NUL.
template <size_t N>
std::array<char, N> fixedField(const char* text) {
    std::array<char, N> field{};
    CopyToField(field.data(), N, text ? text : "");
    return field;
}

// A fixed field read back: its text ends at its first NUL, or at its end.
template <size_t N>
std::string fieldText(const std::array<char, N>& field) {
    return std::string(field.data(), strnlen(field.data(), N));
}

// Uses the end-of-file flag to tell a file that is too short from a read that failed partway
// through. It always returns false, so a caller can return its result directly.
bool endsEarly(std::FILE* file, const char* section, std::string& error) {
    error = std::string(std::feof(file) ? "the file ends early, in " : "a damaged value in ") + section;
    return false;
}

} // namespace

bool WriteSavedGame(std::FILE* file, std::string& error) {
    // 1. The display.
    if (g_display) {
        if (!g_display->save(file))
            return false;
    } else {
        // Without a display, an all-zero thumbnail of the display's size and an empty counted
        // toolbar name are written in place of the display's section.
        const std::vector<uint8_t> thumbnail(Display::kThumbnailBytes);
        char noToolbar[1] = {};
        RecordIo io(file, RecordDirection::Write);
        io.bytes(const_cast<uint8_t*>(thumbnail.data()), thumbnail.size());
        io.text(noToolbar, sizeof noToolbar);
        if (!io.ok())
            return false;
    }

    // 2. The footstep set; 3 to 6, the heroes.
    RecordIo io(file, RecordDirection::Write);
    // With no game, footstep set 0 is written.
    int32_t surface = g_game ? g_game->currentSurface() : 0;
    io.i32(surface);
    if (!io.ok())
        return false;
    if (HeroRoster* heroes = g_game ? g_game->heroes() : nullptr) {
        if (!heroes->saveHeroes(file))
            return false;
    } else {
        // Without a roster, an all-zero primary name and a hero count of 0 are written, so no hero
        // records or party names follow.
        std::array<uint8_t, SceneObject::kNameBytes> noPrimary{};
        int32_t heroCount = 0;
        io.bytes(noPrimary.data(), noPrimary.size());
        io.i32(heroCount);
        if (!io.ok())
            return false;
    }

    // 7. The scripts' variables.
    if (!g_scripts) {
        // The scripts' section has no empty form here: without a script host the save fails with
        // this reason.
        error = "there are no scripts to save";
        return false;
    }
    if (!g_scripts->SaveScriptState(file))
        return false;

    // 8, 9. The levels.
    int32_t levelCount = g_game ? g_game->levelCount() : 0;
    // With no game the count is 0, so the loop never dereferences g_game.
    io.i32(levelCount);
    for (int32_t i = 0; i < levelCount && io.ok(); ++i) {
        // A level that fails to save marks the stream as failed, which ends the loop and makes the
        // final io.ok() false.
        if (!g_game->level(i)->Save(file))
            io.fail();
    }

    // 10. The current level's name; 11. the music.
    auto current = fixedField<SavedGame::kLevelNameBytes>(g_game ? g_game->currentLevelName() : "");
    // Section 10 is a fixed 256-byte field, while the track in section 11 is a counted text held
    // in a Level::kNameBytes buffer.
    io.bytes(reinterpret_cast<uint8_t*>(current.data()), current.size());
    auto track = fixedField<Level::kNameBytes>(g_music ? g_music->savedTrack().c_str() : kNoMusic);
    io.text(track.data(), track.size());
    return io.ok();
}

bool ReadSavedGame(std::FILE* file, std::span<const ObjectKind> displayKinds, SavedGame& game,
                   std::string& error) {
    if (!Display::ReadSaved(file, displayKinds, game.display, error))
        return false;

    RecordIo io(file, RecordDirection::Read);
    io.i32(game.currentSurface);
    if (!io.ok())
        return endsEarly(file, "the footstep set", error);
    if (!HeroList::ReadSaved(file, game.heroes, error))
        return false;

    if (!g_scripts) {
        error = "there are no scripts to read the scripts' variables";
        return false;
    }
    if (!g_scripts->ReadScriptState(file, game.scripts))
        return endsEarly(file, "the scripts' variables", error);

    int32_t levelCount = 0;
    io.i32(levelCount);
    if (!io.ok())
        return endsEarly(file, "the level count", error);
    // The count is checked before any level is read: a count of -1 or 501 refuses the file at
    // once, without trying to read that many records.
    if (levelCount < 0 || levelCount > SavedGame::kMaxLevels) {
        error = "it holds " + std::to_string(levelCount) + " levels (at most " +
                std::to_string(SavedGame::kMaxLevels) + ")";
        return false;
    }
    for (int32_t i = 0; i < levelCount; ++i) {
        std::string why;
        std::unique_ptr<Level> level = Level::ReadSaved(file, why);
        if (!level) {
            // Levels are numbered from 1 in the message, so a failure in the first level reads
            // "level 1: " followed by the level's own reason.
            error = "level " + std::to_string(i + 1) + ": " + why;
            return false;
        }
        game.levels.push_back(std::move(level));
    }

    std::array<char, SavedGame::kLevelNameBytes> current{};
    io.bytes(reinterpret_cast<uint8_t*>(current.data()), current.size());
    char track[Level::kNameBytes] = {};
    io.text(track, sizeof track);
    if (!io.ok())
        return endsEarly(file, "the current level's name and the music track", error);
    // The name stops at the first NUL, so the zero padding is not part of it.
    game.currentLevelName = fieldText(current);
    game.musicTrack = track;
    // A single byte past the track means the file is more than a saved game; only end of file
    // passes here.
    if (std::fgetc(file) != EOF) {
        error = "bytes are left over after its music track";
        return false;
    }

    // Resuming needs the level that was current: a game without it would have no level to play.
    for (const auto& level : game.levels) {
        // The saved name is compared with each read level's name, and the first match accepts the
        // file.
        if (game.currentLevelName == level->name())
            return true;
    }
    error = "its current level \"" + game.currentLevelName + "\" is none of its levels";
    return false;
}

} // namespace qm
