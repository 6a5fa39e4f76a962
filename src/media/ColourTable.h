#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace qm {

static_assert(std::endian::native == std::endian::little,
              "animation files are read in place and hold little-endian values");

// The colours of an animation file: 32-bit ARGB (alpha in bits 24-31, then red, green, blue; alpha 0
// is fully transparent), looked up by the 12-bit index of a pixel code. The file stores 4095 of them
// (16380 bytes); index 4095 would lie past the file's header and is transparent.
class ColourTable {
public:
    static constexpr int32_t kStoredColours = 4095;
    static constexpr uint16_t kTransparentIndex = 4095;
    static constexpr int32_t kStoredBytes = kStoredColours * 4;

    ColourTable() = default;
    // The table as stored: kStoredBytes bytes of little-endian colours.
    explicit ColourTable(const uint8_t* stored) { std::memcpy(m_colours.data(), stored, kStoredBytes); }

    uint32_t colour(uint16_t index) const { return m_colours[index & 0x0FFF]; }
    void setColour(uint16_t index, uint32_t argb) {
        if (index < kStoredColours)
            m_colours[index] = argb;
    }
    // All 4096 colours, the last one transparent: a pixel code's low 12 bits index it directly.
    const uint32_t* data() const { return m_colours.data(); }

private:
    std::array<uint32_t, 4096> m_colours{};
};

} // namespace qm
