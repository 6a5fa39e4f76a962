#pragma once

#include <cstddef>
#include <cstdint>

namespace qm {

// Decoded 8-bit samples of a picture, rows top first. Each pixel has red at byte 0, green at byte 1,
// blue at byte 2 and, when `stride` is 4 or more, alpha at byte 3. Pixels lie `stride` bytes apart
// (at least 3), rows `rowBytes` apart.
struct SampleRows {
    const uint8_t* samples = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 3;
    ptrdiff_t rowBytes = 0;
};

// What a marked pixel becomes on a 5-5-5 screen: grey 181 (0xB5) without dithering. Pictures made
// for the game paint the areas that must show the exact key grey, and every pixel that is not fully
// opaque, with it.
inline constexpr uint16_t kMarkedPixel555 = 0x5AD6;

// Converts `source` into 16-bit screen pixels: layout code 16 gives 5-6-5 (red << 11 | green << 5 |
// blue), 15 gives 5-5-5 (red << 10 | green << 5 | blue). Each channel is reduced with integer
// Floyd-Steinberg error diffusion: for a channel value v with q dropped bits (3, or 2 for the 6-bit
// green), d = (the error carried to this pixel, in sixteenths, shifted right by 4) + (v's low q
// bits); above half a step (4, or 2) the output rounds up (never past 31 or 63) and d - 2^q is left,
// otherwise v >> q is kept and d is left. What is left goes 7/16 right, 3/16 below left, 5/16 below
// and 1/16 below right, never past the picture's edges.
// On 5-5-5 a marked pixel (red, green and blue all 181, or, with an alpha byte, alpha 253 or less)
// is written as kMarkedPixel555 and passes on no error; 5-6-5 dithers every pixel.
// Rows of `pixels` lie `pitch` bytes apart (even). Any other layout code writes nothing and returns
// false.
bool DitherToScreenLayout(const SampleRows& source, int32_t layoutCode, uint8_t* pixels, ptrdiff_t pitch);

} // namespace qm
