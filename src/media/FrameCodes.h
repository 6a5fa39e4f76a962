#pragma once

#include "media/ColourTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    TrailingCodes,   // codes follow the last row: not a rejection, the rows are drawn and the rest ignored
};
const char* DescribeFrameFault(FrameFault fault);

// The outcome of decompressing a frame's zlib stream into a given room.
enum class InflateStatus { Done, NoRoom, Damaged };
struct InflateResult {
    InflateStatus status;
    size_t bytesWritten; // also on failure: how much of the room was overwritten
};
InflateResult InflateFrameStream(std::span<const uint8_t> stream, uint8_t* room, size_t roomBytes);

// Checks that `codes` paint exactly `height` rows of `width` pixels. TrailingCodes when the rows are
// whole but codes follow them; `rowCodes`, when given, is then (and on success) set to how many codes
// paint the rows.
FrameFault CheckPixelCodes(std::span<const uint16_t> codes, int32_t width, int32_t height,
                           size_t* rowCodes = nullptr);

// Expands one row of pixel codes into `width` ARGB pixels; returns where the next row's codes begin,
// or null when a run would cross the row's end or the codes end first (the row is then partly
// written).
const uint16_t* ExpandCodeRow(const uint16_t* codes, const uint16_t* end, const ColourTable& colours,
                              int32_t width, uint32_t* row);

// Paints runs of pixel codes into [out, outEnd), each colour passed through `colourOf` (uint32_t ->
// uint32_t) on its way: one call per run, however long the run. Returns the codes after the last run
// painted, with `past` set to how many pixels of that run lie beyond outEnd (they are not painted);
// null when the codes end first. Writes nothing outside [out, outEnd).
template <class ColourOf>
[[gnu::always_inline]] inline const uint16_t*
PaintRuns(const uint16_t* codes, const uint16_t* end, const uint32_t* table, uint32_t* out,
          uint32_t* const outEnd, ColourOf colourOf, int32_t& past) {
    past = 0;
    // Far from the end every code paints a fixed count, 4 pixels for short runs and 16 for longer
    // ones, and the codes after it paint over what lies past its run: fixed counts need no branch on
    // the run's length. Four runs of one pixel (finely shaded art) are looked up together, as four
    // independent loads rather than a chain of overlapping stores.
    while (outEnd - out >= kMaxRunLength && end - codes >= 4) {
        uint64_t four;
        std::memcpy(&four, codes, sizeof four);
        if ((four & 0xF000'F000'F000'F000ull) == 0) {
            out[0] = colourOf(table[four & 0x0FFF]);
            out[1] = colourOf(table[(four >> 16) & 0x0FFF]);
            out[2] = colourOf(table[(four >> 32) & 0x0FFF]);
            out[3] = colourOf(table[(four >> 48) & 0x0FFF]);
            out += 4;
            codes += 4;
            continue;
        }
        const uint16_t code = *codes++;
        const uint32_t colour = colourOf(table[code & 0x0FFF]);
        if (code < 0x4000) {
            for (int32_t k = 0; k < 4; ++k)
                out[k] = colour;
        } else {
            for (int32_t k = 0; k < kMaxRunLength; ++k)
                out[k] = colour;
        }
        out += (code >> 12) + 1;
    }
    // Near the end, runs are painted exactly (short ones still four at a time while four fit).
    while (out < outEnd) {
        if (codes == end)
            return nullptr;
        const uint16_t code = *codes++;
        const int32_t run = (code >> 12) + 1;
        const ptrdiff_t left = outEnd - out;
        const uint32_t colour = colourOf(table[code & 0x0FFF]);
        if (run <= 4 && left >= 4) {
            for (int32_t k = 0; k < 4; ++k)
                out[k] = colour;
        } else {
            const int32_t painted = int32_t(std::min<ptrdiff_t>(run, left));
            for (int32_t k = 0; k < painted; ++k)
                out[k] = colour;
            past = run - painted;
        }
        out += run;
    }
    return codes;
}

// ExpandCodeRow with every colour passed through `colourOf`.
template <class ColourOf>
const uint16_t* ExpandCodeRowWith(const uint16_t* codes, const uint16_t* end, const uint32_t* table,
                                  int32_t width, uint32_t* row, ColourOf colourOf) {
    int32_t past = 0;
    codes = PaintRuns(codes, end, table, row, row + width, colourOf, past);
    return past == 0 ? codes : nullptr;
}

// Expands a whole frame into ARGB rows `pitch` pixels apart. Returns the first fault found; pixels
// written before it stay.
FrameFault ExpandPixelCodes(std::span<const uint16_t> codes, const ColourTable& colours, int32_t width,
                            int32_t height, uint32_t* pixels, ptrdiff_t pitch);

// Codes for a picture given as colour indices (row after row): each row as runs of up to 16 equal
// indices.
std::vector<uint16_t> EncodePixelCodes(std::span<const uint16_t> indices, int32_t width, int32_t height);

} // namespace qm
