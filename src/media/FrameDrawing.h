#pragma once

#include "media/ColourTable.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qm {

// How a frame drawn below full size is reduced: by picking the pixel at each step (Plain), or by a
// running average of the pixels passed over (Average, the path of processors with MMX).
enum class ShrinkPath { Plain, Average };

// The value that tells DrawFrame how to draw: the scale in 16.16 fixed point in the low bits, and
// kHighlightByte in the top byte when the frame is the highlighted tool cursor.
inline constexpr uint32_t kFullScale = 0x10000;
inline constexpr uint32_t kHighlightByte = 0xFF000000;

// The size a frame of `size` pixels takes at a 16.16 scale `value` below kFullScale: the number of
// steps at which an accumulator that starts at one half and gains the scale per pixel carries.
int32_t ShrunkSize(int32_t size, uint32_t value);

// Draws a frame's pixel codes (checked to paint `height` rows of `width` pixels) as 32-bit ARGB into
// `pixels` (rows `pitch` pixels apart), top-left at the origin, cut to `maxWidth` columns and to the
// rows [firstRow, endRow) of the drawn picture (the rows outside are left as they are, and cost only
// the stepping over their codes).
// - value >= kFullScale (full size, or the highlight set): one to one; the red byte of every pixel is
//   OR-ed with 10, or, with the highlight byte, with its own alpha + 10 (modulo 256).
// - value below kFullScale: shrunk, rows and columns kept where the accumulator carries, by `path`.
//   Plain copies the pixel at which the carry happens. Average first makes colours of alpha 0 wholly 0,
//   and writes at each carry the running average of the pixels before it (each new pixel halves the
//   distance), restarting from the pixel at the carry.
void DrawFrame(std::span<const uint16_t> codes, int32_t width, int32_t height, const ColourTable& colours,
               uint32_t value, ShrinkPath path, uint32_t* pixels, ptrdiff_t pitch, int32_t maxWidth,
               int32_t firstRow, int32_t endRow);

// The part of a drawn picture that a caller needs: columns [x0, x1) of rows [y0, y1). At full size
// only these pixels are painted (the others are left as they are); shrunk pictures are cut to the
// rows only.
struct DrawWindow {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
};
void DrawFrame(std::span<const uint16_t> codes, int32_t width, int32_t height, const ColourTable& colours,
               uint32_t value, ShrinkPath path, uint32_t* pixels, ptrdiff_t pitch, const DrawWindow& window);

// Told the index of each row of the drawn picture as soon as it is painted, in increasing order.
// Nothing writes into that row afterwards, so the caller may use it at once, while it is still in
// the processor's cache, and find it as it will be when the drawing ends.
struct RowSink {
    void (*rowDrawn)(void* context, int32_t row) = nullptr;
    void* context = nullptr;
};
void DrawFrame(std::span<const uint16_t> codes, int32_t width, int32_t height, const ColourTable& colours,
               uint32_t value, ShrinkPath path, uint32_t* pixels, ptrdiff_t pitch, const DrawWindow& window,
               const RowSink& sink);

} // namespace qm
