#pragma once

#include "media/ColourTable.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qm {

// Pixel codes of an animation frame: 16-bit units, row after row from the top. Bits 0-11 index the
// colour table, bits 12-15 hold the run length minus one, so one unit paints 1 to 16 pixels of one
// colour. A run never crosses a row's end, and every row is exactly the frame's width.
inline constexpr int32_t kMaxRunLength = 16;

inline constexpr uint16_t MakePixelCode(uint16_t colourIndex, int32_t runLength) {
    return uint16_t(((runLength - 1) << 12) | (colourIndex & 0x0FFF));
}

// Why a frame's pixels cannot be drawn.
enum class FrameFault {
    None,
    NegativeSize,    // width or height below 0
    DamagedStream,   // the zlib stream is not a complete, valid stream
    LargerThanCache, // the codes do not fit the frame cache
    OddLength,       // the codes end in half a unit
    RunCrossesRow,   // a run goes past a row's end
    MissingRows,     // the codes end before the last row is full
    TrailingCodes,   // codes follow the last row
};
const char* DescribeFrameFault(FrameFault fault);

// The outcome of decompressing a frame's zlib stream into a given room.
enum class InflateStatus { Done, NoRoom, Damaged };
struct InflateResult {
    InflateStatus status;
    size_t bytesWritten; // also on failure: how much of the room was overwritten
};
InflateResult InflateFrameStream(std::span<const uint8_t> stream, uint8_t* room, size_t roomBytes);

// Checks that `codes` paint exactly `height` rows of `width` pixels.
FrameFault CheckPixelCodes(std::span<const uint16_t> codes, int32_t width, int32_t height);

// Expands one row of pixel codes into `width` ARGB pixels; returns where the next row's codes begin,
// or null when a run would cross the row's end or the codes end first (the row is then partly
// written).
const uint16_t* ExpandCodeRow(const uint16_t* codes, const uint16_t* end, const ColourTable& colours,
                              int32_t width, uint32_t* row);

// Expands a whole frame into ARGB rows `pitch` pixels apart. Returns the first fault found; pixels
// written before it stay.
FrameFault ExpandPixelCodes(std::span<const uint16_t> codes, const ColourTable& colours, int32_t width,
                            int32_t height, uint32_t* pixels, ptrdiff_t pitch);

// Codes for a picture given as colour indices (row after row): each row as runs of up to 16 equal
// indices.
std::vector<uint16_t> EncodePixelCodes(std::span<const uint16_t> indices, int32_t width, int32_t height);

} // namespace qm
