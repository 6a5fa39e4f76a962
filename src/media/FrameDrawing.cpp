#include "media/FrameDrawing.h"

#include "media/FrameCodes.h"

#include <algorithm>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    int32_t x = 0;
#ifdef __SSE2__
    if (!highlight) {
        const __m128i mark = _mm_set1_epi32(0x000A0000);
        for (; x + 4 <= count; x += 4) {
            auto* at = reinterpret_cast<__m128i*>(row + x);
            _mm_storeu_si128(at, _mm_or_si128(_mm_loadu_si128(at), mark));
        }
    }
#endif
    if (!highlight) {
        for (; x < count; ++x)
            row[x] |= 0x000A0000u;
        return;
    }
    for (; x < count; ++x) {
        const uint32_t k = ((row[x] >> 24) + 10) & 0xFF;
        row[x] |= k << 16;
    }
}

// Paints columns [x0, x1) of one row of codes and returns where the next row's codes begin: runs
// before the window are only counted, the runs in it painted, the rest of the row counted again.
const uint16_t* expandWindow(const uint16_t* codes, const uint32_t* table, int32_t width, int32_t x0,
                             int32_t x1, uint32_t* row) {
    int32_t x = 0;
    for (;;) {
        const int32_t run = (*codes >> 12) + 1;
        if (x + run > x0)
            break;
        x += run;
        ++codes;
    }
    while (x < x1) {
        const uint16_t code = *codes++;
        const int32_t run = (code >> 12) + 1;
        const uint32_t colour = table[code & 0x0FFF];
        if (x >= x0 && x1 - x >= kMaxRunLength) {
            // Far from the window's end a run paints a fixed count (4, or 16 for longer runs); the
            // runs after it paint over what lies past it.
            uint32_t* at = row + x;
            if (run <= 4) {
                for (int32_t k = 0; k < 4; ++k)
                    at[k] = colour;
            } else {
                for (int32_t k = 0; k < kMaxRunLength; ++k)
                    at[k] = colour;
            }
        } else {
            const int32_t end = std::min(x + run, x1);
            for (int32_t k = std::max(x, x0); k < end; ++k)
                row[k] = colour;
        }
        x += run;
    }
    while (x < width)
        x += (*codes++ >> 12) + 1;
    return codes;
}

void drawFullSize(const uint16_t* codes, const uint16_t* end, int32_t width, int32_t height,
                  const ColourTable& colours, bool highlight, uint32_t* pixels, ptrdiff_t pitch,
                  const DrawWindow& window) {
    const int32_t rows = std::min(height, window.y1);
    const int32_t x0 = std::max(window.x0, 0);
    const int32_t x1 = std::min(width, window.x1);
    if (x1 <= x0)
        return;
    const bool wholeRows = x0 == 0 && x1 == width;
    for (int32_t y = 0; y < rows && codes; ++y) {
        if (y < window.y0) {
            codes = skipCodeRow(codes, width);
            continue;
        }
        uint32_t* row = pixels + y * pitch;
        // Whole rows take the expansion's fast path; a window paints only its columns.
        codes = wholeRows ? ExpandCodeRow(codes, end, colours, width, row)
                          : expandWindow(codes, colours.data(), width, x0, x1, row);
        orRed(row + x0, x1 - x0, highlight);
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
               int32_t firstRow, int32_t endRow) {
    DrawFrame(codes, width, height, colours, value, path, pixels, pitch,
              DrawWindow{0, firstRow, maxWidth, endRow});
}

void DrawFrame(std::span<const uint16_t> codes, int32_t width, int32_t height, const ColourTable& colours,
               uint32_t value, ShrinkPath path, uint32_t* pixels, ptrdiff_t pitch, const DrawWindow& window) {
    const int32_t firstRow = std::max(window.y0, 0);
    const int32_t endRow = window.y1;
    const int32_t maxWidth = window.x1;
    if (codes.empty() || width <= 0 || height <= 0 || maxWidth <= 0 || endRow <= firstRow)
        return;
    const uint16_t* at = codes.data();
    const uint16_t* const end = at + codes.size();
    if (value >= kFullScale) {
        drawFullSize(at, end, width, height, colours, (value & kHighlightByte) == kHighlightByte, pixels,
                     pitch, DrawWindow{window.x0, firstRow, window.x1, endRow});
        return;
    }

    const uint32_t step = value << 16;
    std::vector<uint32_t> row;
    row.resize(size_t(width));
    uint32_t accumulator = 0x80000000u;
    int32_t written = 0;
    for (int32_t y = 0; y < height && written < endRow; ++y) {
        const uint32_t before = accumulator;
        accumulator += step;
        if (accumulator >= before || written < firstRow) {
            if (accumulator < before)
                ++written; // a kept row outside the window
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
