#include "media/FrameDrawing.h"

#include "media/FrameCodes.h"

#include <algorithm>
#include <vector>

namespace qm {
namespace {

// Steps past one row of codes without painting it.
const uint16_t* skipCodeRow(const uint16_t* codes, int32_t width) {
    int32_t left = width;
    while (left > 0)
        left -= (*codes++ >> 12) + 1;
    return codes;
}

void orRed(uint32_t* row, int32_t count, bool highlight) {
    if (!highlight) {
        for (int32_t x = 0; x < count; ++x)
            row[x] |= 0x000A0000u;
        return;
    }
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t k = ((row[x] >> 24) + 10) & 0xFF;
        row[x] |= k << 16;
    }
}

void drawFullSize(const uint16_t* codes, const uint16_t* end, int32_t width, int32_t height,
                  const ColourTable& colours, bool highlight, uint32_t* pixels, ptrdiff_t pitch,
                  int32_t maxWidth, int32_t maxHeight) {
    const int32_t rows = std::min(height, maxHeight);
    const int32_t columns = std::min(width, maxWidth);
    std::vector<uint32_t> scratch;
    if (width > maxWidth)
        scratch.resize(size_t(width));
    for (int32_t y = 0; y < rows && codes; ++y) {
        uint32_t* row = pixels + y * pitch;
        if (scratch.empty()) {
            codes = ExpandCodeRow(codes, end, colours, width, row);
        } else {
            codes = ExpandCodeRow(codes, end, colours, width, scratch.data());
            std::copy_n(scratch.data(), columns, row);
        }
        orRed(row, columns, highlight);
    }
}

void shrinkRow(const uint32_t* source, int32_t width, uint32_t step, ShrinkPath path, uint32_t* out,
               int32_t maxWidth) {
    uint32_t accumulator = 0x80000000u;
    int32_t written = 0;
    if (path == ShrinkPath::Plain) {
        for (int32_t x = 0; x < width && written < maxWidth; ++x) {
            const uint32_t before = accumulator;
            accumulator += step;
            if (accumulator < before)
                out[written++] = source[x];
        }
        return;
    }
    // Four 16-bit lanes, as the processor's packed words held them; sums saturate at 65535.
    auto lanes = [](uint32_t pixel, uint32_t* lane) {
        for (int c = 0; c < 4; ++c)
            lane[c] = (pixel >> (8 * c)) & 0xFF;
    };
    uint32_t average[4];
    lanes(source[0], average);
    for (int32_t x = 0; x < width && written < maxWidth; ++x) {
        uint32_t pixel[4];
        lanes(source[x], pixel);
        const uint32_t before = accumulator;
        accumulator += step;
        if (accumulator < before) {
            uint32_t packed = 0;
            for (int c = 0; c < 4; ++c)
                packed |= std::min<uint32_t>(average[c], 255) << (8 * c);
            out[written++] = packed;
            std::copy_n(pixel, 4, average);
        }
        for (int c = 0; c < 4; ++c)
            average[c] = std::min<uint32_t>(average[c] + pixel[c], 65535) / 2;
    }
}

} // namespace

int32_t ShrunkSize(int32_t size, uint32_t value) {
    const uint32_t step = value << 16;
    uint32_t accumulator = 0x80000000u;
    int32_t kept = 0;
    for (int32_t i = 0; i < size; ++i) {
        const uint32_t before = accumulator;
        accumulator += step;
        if (accumulator < before)
            ++kept;
    }
    return kept;
}

void DrawFrame(std::span<const uint16_t> codes, int32_t width, int32_t height, const ColourTable& colours,
               uint32_t value, ShrinkPath path, uint32_t* pixels, ptrdiff_t pitch, int32_t maxWidth,
               int32_t maxHeight) {
    if (codes.empty() || width <= 0 || height <= 0 || maxWidth <= 0 || maxHeight <= 0)
        return;
    const uint16_t* at = codes.data();
    const uint16_t* const end = at + codes.size();
    if (value >= kFullScale) {
        drawFullSize(at, end, width, height, colours, (value & kHighlightByte) == kHighlightByte, pixels,
                     pitch, maxWidth, maxHeight);
        return;
    }

    const uint32_t step = value << 16;
    std::vector<uint32_t> row;
    row.resize(size_t(width));
    uint32_t accumulator = 0x80000000u;
    int32_t written = 0;
    for (int32_t y = 0; y < height && written < maxHeight; ++y) {
        const uint32_t before = accumulator;
        accumulator += step;
        if (accumulator >= before) {
            at = skipCodeRow(at, width);
            continue;
        }
        at = ExpandCodeRow(at, end, colours, width, row.data());
        if (!at)
            return;
        if (path == ShrinkPath::Average) {
            for (uint32_t& pixel : row) {
                if ((pixel >> 24) == 0)
                    pixel = 0;
            }
        }
        shrinkRow(row.data(), width, step, path, pixels + written * pitch, maxWidth);
        ++written;
    }
}

} // namespace qm
