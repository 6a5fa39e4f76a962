/*
 * Keeps the option slots and a subtitle flag, and stores them as a flat file: each slot as a
 * little-endian 32-bit value, followed by the subtitle byte at offset 20.
 */
#include "app/Options.h"

#include "platform/PlayerFiles.h"

#include <cstdio>

namespace qm {
namespace {

// The byte order is fixed whatever the host uses: 300 (0x12C) is written as 2C 01 00 00.
void putInt32(uint8_t* out, int32_t value) {
    const auto bits = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(bits >> (8 * i));
}

int32_t getInt32(const uint8_t* in) {
    return int32_t(uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24);
}

} // namespace

// A negative index reads 0, and every index past the slots reads the subtitle flag as 0 or 1.
int32_t Options::get(int32_t index) const {
    if (index < 0)
        return 0;
    if (index < kSlotCount)
        return m_slots[size_t(index)];
    return m_subtitles ? 1 : 0;
}

// Only exactly 1 turns subtitles on; 2 turns them off.
bool Options::set(int32_t index, int32_t value) {
    if (index < 0)
        return false;
    if (index < kSlotCount)
        m_slots[size_t(index)] = value;
    else
        m_subtitles = value == 1 ? 1 : 0;
    return true;
}

void Options::setDefaults() {
    m_slots = {128, 128, 128, 50, 100};
    m_subtitles = 1;
}

// Defaults are set first, so a short file keeps them for whatever it lacks. A 12-byte file fills
// slots 0 to 2 and leaves the rest and the subtitle flag at their defaults. A missing file is
// created from the defaults, and the result of that write is returned.
bool Options::load(const std::string& name) {
    setDefaults();
    std::FILE* file = std::fopen(PlayerFileForReading(name).c_str(), "rb");
    if (!file)
        return save(name);
    uint8_t bytes[kFileSize];
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    for (int32_t slot = 0; slot < kSlotCount && size_t(slot) * 4 + 4 <= got; ++slot)
        m_slots[size_t(slot)] = getInt32(bytes + slot * 4);
    if (got == size_t(kFileSize))
        m_subtitles = bytes[20];
    return true;
}

bool Options::save(const std::string& name) const {
    uint8_t bytes[kFileSize];
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        putInt32(bytes + slot * 4, m_slots[size_t(slot)]);
    bytes[20] = m_subtitles;

    std::string error;
    // An empty path means there is nowhere to write; the reason in error is dropped and the result
    // is false.
    const std::string path = PlayerFileForWriting(name, error);
    return !path.empty() && WriteWholeFile(
                                path,
                                [&bytes](std::FILE* file) {
                                    return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
                                },
                                error);
}

} // namespace qm
