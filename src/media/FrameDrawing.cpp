#include "media/FrameDrawing.h"

#include "media/FrameCodes.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QM_HAVE_AVX2_PATH 1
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

// The mark of full-size drawing, applied to each run's colour as it is expanded: the red byte OR-ed
// with 10, or, for the highlighted tool cursor, with the colour's own alpha + 10 (modulo 256).
struct MarkRed {
    uint32_t operator()(uint32_t colour) const { return colour | 0x000A0000u; }
};
struct MarkHighlight {
    uint32_t operator()(uint32_t colour) const { return colour | (((colour >> 24) + 10) & 0xFF) << 16; }
};

// Paints runs the portable way.
struct PortableRuns {
    template <class Mark>
    const uint16_t* operator()(const uint16_t* codes, const uint16_t* end, const uint32_t* table,
                               uint32_t* out, uint32_t* outEnd, Mark mark, int32_t& past) const {
        return PaintRuns(codes, end, table, out, outEnd, mark, past);
    }
};

#ifdef QM_HAVE_AVX2_PATH
__attribute__((target("avx2"))) inline __m256i markEight(__m256i colours, MarkRed) {
    return _mm256_or_si256(colours, _mm256_set1_epi32(0x000A0000));
}
__attribute__((target("avx2"))) inline __m256i markEight(__m256i colours, MarkHighlight) {
    const __m256i k = _mm256_and_si256(
        _mm256_add_epi32(_mm256_srli_epi32(colours, 24), _mm256_set1_epi32(10)), _mm256_set1_epi32(0xFF));
    return _mm256_or_si256(colours, _mm256_slli_epi32(k, 16));
}

// PaintRuns where eight runs of one pixel in a row (finely shaded art) are looked up by one gather.
template <class Mark>
__attribute__((target("avx2"))) const uint16_t*
paintRunsAvx2(const uint16_t* codes, const uint16_t* end, const uint32_t* table, uint32_t* out,
              uint32_t* const outEnd, Mark mark, int32_t& past) {
    const __m128i runBits = _mm_set1_epi16(int16_t(0xF000));
    while (outEnd - out >= kMaxRunLength && end - codes >= 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes));
        if (_mm_testz_si128(eight, runBits)) {
            const __m256i colours =
                _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), _mm256_cvtepu16_epi32(eight), 4);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), markEight(colours, mark));
            out += 8;
            codes += 8;
            continue;
        }
        // As PaintRuns does far from the end: a fixed count of 4 or 16.
        const uint16_t code = *codes++;
        const uint32_t colour = mark(table[code & 0x0FFF]);
        if (code < 0x4000) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_set1_epi32(int32_t(colour)));
        } else {
            const __m256i wide = _mm256_set1_epi32(int32_t(colour));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), wide);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), wide);
        }
        out += (code >> 12) + 1;
    }
    // The rest as PaintRuns does it; inlined, so that it too is compiled for AVX2 (legacy SSE code
    // run with the wide registers' upper halves in use pays for every instruction).
    return PaintRuns(codes, end, table, out, outEnd, mark, past);
}

struct Avx2Runs {
    template <class Mark>
    const uint16_t* operator()(const uint16_t* codes, const uint16_t* end, const uint32_t* table,
                               uint32_t* out, uint32_t* outEnd, Mark mark, int32_t& past) const {
        return paintRunsAvx2(codes, end, table, out, outEnd, mark, past);
    }
};

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Paints columns [x0, x1) of one row of codes and returns where the next row's codes begin: runs
// before the window are only counted, the run that crosses its left edge is painted from there, the
// runs in it go through the expansion's fast paths, and the rest of the row is counted again.
template <class Mark, class Runs>
const uint16_t* expandWindow(const uint16_t* codes, const uint16_t* end, const uint32_t* table, int32_t width,
                             int32_t x0, int32_t x1, uint32_t* row, Mark mark, Runs runs) {
    int32_t x = 0;
    for (;;) {
        const int32_t run = (*codes >> 12) + 1;
        if (x + run > x0)
            break;
        x += run;
        ++codes;
    }
    if (x < x0) {
        const uint16_t code = *codes++;
        const uint32_t colour = mark(table[code & 0x0FFF]);
        const int32_t runEnd = x + (code >> 12) + 1;
        for (int32_t k = x0; k < std::min(runEnd, x1); ++k)
            row[k] = colour;
        x = runEnd;
    }
    if (x < x1) {
        int32_t past = 0;
        codes = runs(codes, end, table, row + x, row + x1, mark, past);
        if (!codes)
            return nullptr;
        x = x1 + past;
    }
    while (x < width)
        x += (*codes++ >> 12) + 1;
    return codes;
}

template <class Mark, class Runs>
void drawFullSize(const uint16_t* codes, const uint16_t* end, int32_t width, int32_t height,
                  const uint32_t* table, uint32_t* pixels, ptrdiff_t pitch, const DrawWindow& window,
                  Mark mark, Runs runs, const RowSink& sink) {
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
        if (wholeRows) {
            int32_t past = 0;
            codes = runs(codes, end, table, row, row + width, mark, past);
            if (past != 0)
                codes = nullptr; // a run crosses the row's end
        } else {
            codes = expandWindow(codes, end, table, width, x0, x1, row, mark, runs);
        }
        if (codes && sink.rowDrawn)
            sink.rowDrawn(sink.context, y);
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
    DrawFrame(codes, width, height, colours, value, path, pixels, pitch, window, RowSink{});
}

void DrawFrame(std::span<const uint16_t> codes, int32_t width, int32_t height, const ColourTable& colours,
               uint32_t value, ShrinkPath path, uint32_t* pixels, ptrdiff_t pitch, const DrawWindow& window,
               const RowSink& sink) {
    const int32_t firstRow = std::max(window.y0, 0);
    const int32_t endRow = window.y1;
    const int32_t maxWidth = window.x1;
    if (codes.empty() || width <= 0 || height <= 0 || maxWidth <= 0 || endRow <= firstRow)
        return;
    const uint16_t* at = codes.data();
    const uint16_t* const end = at + codes.size();
    if (value >= kFullScale) {
        const DrawWindow rows{window.x0, firstRow, window.x1, endRow};
        auto draw = [&](auto mark) {
#ifdef QM_HAVE_AVX2_PATH
            if (HasAvx2()) {
                drawFullSize(at, end, width, height, colours.data(), pixels, pitch, rows, mark, Avx2Runs{},
                             sink);
                return;
            }
#endif
            drawFullSize(at, end, width, height, colours.data(), pixels, pitch, rows, mark, PortableRuns{},
                         sink);
        };
        if ((value & kHighlightByte) == kHighlightByte)
            draw(MarkHighlight{});
        else
            draw(MarkRed{});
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
        if (sink.rowDrawn)
            sink.rowDrawn(sink.context, written);
        ++written;
    }
}

} // namespace qm
