/*
 * Implements the pixel-code format. It decompresses a frame's zlib stream into a caller's buffer,
 * checks that codes fill the frame's rows exactly, expands them through the colour table into ARGB
 * rows, and encodes colour indices back into codes.
 */
#include "media/FrameCodes.h"

#include <zlib.h>

namespace qm {

const char* DescribeFrameFault(FrameFault fault) {
    switch (fault) {
    case FrameFault::None:
        return "no fault";
    case FrameFault::NegativeSize:
        return "the frame's width or height is negative";
    case FrameFault::DamagedStream:
        return "the pixel stream is damaged";
    case FrameFault::LargerThanCache:
        return "the frame's pixels are larger than the frame cache";
    case FrameFault::OddLength:
        return "the pixel codes end in half a code";
    case FrameFault::RunCrossesRow:
        return "a run of pixels crosses the end of a row";
    case FrameFault::MissingRows:
        return "the pixel codes end before the last row is full";
    case FrameFault::TrailingCodes:
        return "pixel codes follow the last row";
    }
    return "unknown fault";
}

// zlib's one-shot uncompress: `written` goes in as the room's size and comes back as the bytes
// produced.
InflateResult InflateFrameStream(std::span<const uint8_t> stream, uint8_t* room, size_t roomBytes) {
    if (roomBytes == 0)
        return {InflateStatus::NoRoom, 0}; // every frame has at least one code
    uLongf written = uLongf(roomBytes);
    int status = uncompress(room, &written, stream.data(), uLong(stream.size()));
    if (status == Z_OK)
        return {InflateStatus::Done, size_t(written)};
    if (status == Z_BUF_ERROR)
        return {InflateStatus::NoRoom, size_t(written)};
    // Any other status, such as Z_DATA_ERROR for corrupt or incomplete input or Z_MEM_ERROR,
    // counts as damaged.
    return {InflateStatus::Damaged, size_t(written)};
}

FrameFault CheckPixelCodes(std::span<const uint16_t> codes, int32_t width, int32_t height, size_t* rowCodes) {
    if (width < 0 || height < 0)
        return FrameFault::NegativeSize;
    const uint16_t* at = codes.data();
    const uint16_t* const end = at + codes.size();
    for (int32_t row = 0; row < height; ++row) {
        int32_t left = width;
        // Every code paints at least one pixel: with a row's worth of codes left, the codes cannot
        // end inside this row, and the loop needs no test for it.
        if (end - at >= width) {
            // Four codes paint at most 64 pixels: while more are left, take them four at a time.
            while (left > 4 * kMaxRunLength) {
                // Each shift gives a run length minus one, so the +4 adds the ones back. Since
                // left exceeds 64 and at least left codes remain, the four reads stay within the
                // codes and left stays positive.
                left -= (at[0] >> 12) + (at[1] >> 12) + (at[2] >> 12) + (at[3] >> 12) + 4;
                at += 4;
            }
            while (left > 0)
                left -= (*at++ >> 12) + 1;
        } else {
            while (left > 0) {
                if (at == end)
                    return FrameFault::MissingRows;
                left -= (*at++ >> 12) + 1;
            }
        }
        // A negative left means the last run went past the row's end; for example, width 20 with
        // runs 16 and 8 leaves -4.
        if (left != 0)
            return FrameFault::RunCrossesRow;
    }
    if (rowCodes)
        *rowCodes = size_t(at - codes.data());
    return at == end ? FrameFault::None : FrameFault::TrailingCodes;
}

const uint16_t* ExpandCodeRow(const uint16_t* codes, const uint16_t* end, const ColourTable& colours,
                              int32_t width, uint32_t* row) {
    // An identity colourOf: table colours are written unchanged.
    return ExpandCodeRowWith(codes, end, colours.data(), width, row, [](uint32_t colour) { return colour; });
}

FrameFault ExpandPixelCodes(std::span<const uint16_t> codes, const ColourTable& colours, int32_t width,
                            int32_t height, uint32_t* pixels, ptrdiff_t pitch) {
    if (width < 0 || height < 0)
        return FrameFault::NegativeSize;
    const uint16_t* at = codes.data();
    const uint16_t* end = codes.data() + codes.size();
    for (int32_t row = 0; row < height; ++row) {
        const uint16_t* next = ExpandCodeRow(at, end, colours, width, pixels + row * pitch);
        if (!next) {
            // Tell the two faults apart the way CheckPixelCodes does.
            int32_t filled = 0;
            // at still points at the failed row's first code, so the row is walked again from
            // there.
            while (filled < width && at != end)
                filled += (*at++ >> 12) + 1;
            // Example: width 10 with remaining runs 4 and 3, then no codes: filled 7, MissingRows;
            // runs 8 and 4: filled 12, RunCrossesRow.
            return filled < width ? FrameFault::MissingRows : FrameFault::RunCrossesRow;
        }
        at = next;
    }
    return at == end ? FrameFault::None : FrameFault::TrailingCodes;
}

// Example: a row of twenty equal indices gives two codes, runs 16 and 4. Runs stop at row ends, so
// the output fills each row exactly with nothing after the last; a zero or negative size gives no
// codes.
std::vector<uint16_t> EncodePixelCodes(std::span<const uint16_t> indices, int32_t width, int32_t height) {
    std::vector<uint16_t> codes;
    for (int32_t row = 0; row < height; ++row) {
        // indices must hold at least width × height entries; the span's size is not checked.
        const uint16_t* in = indices.data() + size_t(row) * size_t(width);
        for (int32_t x = 0; x < width;) {
            int32_t run = 1;
            while (run < kMaxRunLength && x + run < width && in[x + run] == in[x])
                ++run;
            // Indices above 0x0FFF lose their high bits in MakePixelCode.
            codes.push_back(MakePixelCode(in[x], run));
            x += run;
        }
    }
    return codes;
}

} // namespace qm
