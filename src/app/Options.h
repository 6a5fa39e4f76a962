#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qm {

// The player's settings, kept by the game in six slots and on disk in "options.cfg" in the game
// folder (or the player's own folder when the game folder is not writable, see PlayerFiles.h): 21 bytes, the
// five 32-bit little-endian slots 0 to 4, then the subtitles flag as one byte.
//   0  volume of ordinary sounds (0..255)        3  kept for the scripts; the engine gives it no meaning
//   1  volume of sounds whose file begins "ef"   4  hero animation speed in percent
//   2  full music volume                         5  subtitles on (1) or off (0)
// Any index of 5 or more addresses the flag. Values are kept as the scripts give them: the parts that
// read a slot decide what to make of a value out of range.
class Options {
public:
    static constexpr int32_t kSlotCount = 5; // the 32-bit slots; the flag comes after them
    static constexpr int32_t kFileSize = 21;
    static constexpr const char* kFileName = "options.cfg";

    Options() { setDefaults(); }

    // Slot `index`: the value for 0 to 4, the flag as 0 or 1 for 5 and more, 0 for a negative index.
    int32_t get(int32_t index) const;
    // Stores `value` unchanged in slots 0 to 4; for 5 and more the flag is set exactly when the value
    // is 1. A negative index addresses no slot: nothing changes and the result is false. Does not
    // write the file (see save()).
    bool set(int32_t index, int32_t value);

    // 128, 128, 128, 50, 100 and subtitles on.
    void setDefaults();

    // Reads the file `name`, a player file (PlayerFiles.h): the player's copy first, then the game
    // folder's; an absolute path as it is. A missing file gives the defaults and is created with them;
    // a file shorter than 21 bytes gives the defaults for the slots it does not cover. The flag byte is
    // kept as the file holds it (any non-zero byte reads as on), so that saving another slot writes it
    // back unchanged. Returns false when the file could neither be read nor created (the values in
    // memory are then the defaults).
    bool load(const std::string& name = kFileName);
    // Writes all six slots at once, where the player file rule puts `name`: a temporary file beside
    // it, then a rename, so that a failure never leaves a cut file behind. Returns false (and changes nothing
    // on disk) when that fails.
    bool save(const std::string& name = kFileName) const;

    bool subtitlesOn() const { return m_subtitles != 0; }

private:
    std::array<int32_t, kSlotCount> m_slots{};
    uint8_t m_subtitles = 1; // as stored; only set() makes it exactly 0 or 1
};

} // namespace qm
