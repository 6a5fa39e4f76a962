#include "media/Dither.h"

#include <algorithm>
#include <vector>

namespace qm {
namespace {

// The error state of one channel along a row, in sixteenths. The shares for the row below are
// summed in registers and each slot of the next error row is written once, when it is complete:
// when pixel j is done, column j - 1 below has had all three of its shares.
struct ChannelErrors {
    int32_t right = 0;     // 7/16 of the last residual, for the next pixel
    int32_t belowLeft = 0; // column j - 1 below, still missing 3/16 of pixel j's residual
    int32_t below = 0;     // column j below, so far: 1/16 of pixel j - 1's residual
};

// Reduces one channel value; returns the output value and leaves the residual in `residual`.
template <int DroppedBits, int Maximum>
inline int32_t reduce(int32_t value, int32_t errorHere, int32_t& residual) {
    constexpr int32_t kLowMask = (1 << DroppedBits) - 1;
    constexpr int32_t kHalfStep = 1 << (DroppedBits - 1);
    const int32_t d = (errorHere >> 4) + (value & kLowMask);
    const int32_t up = int32_t(d > kHalfStep);
    residual = d - (up << DroppedBits);
    return std::min((value >> DroppedBits) + up, Maximum);
}

// Passes a residual on and finishes column j - 1 of the next row (stored at `belowLeftSlot`).
inline void spread(ChannelErrors& e, int32_t residual, int32_t* belowLeftSlot) {
    *belowLeftSlot = e.belowLeft + 3 * residual;
    e.belowLeft = e.below + 5 * residual;
    e.below = residual;
    e.right = 7 * residual;
}

// Error rows hold three channels per column for columns -1 .. width - 1; the slot of column -1
// takes the share that would fall off the left edge and is never read.
template <bool Layout565, bool HasAlpha>
void ditherRows(const SampleRows& src, uint8_t* pixels, ptrdiff_t pitch) {
    constexpr int kGreenDropped = Layout565 ? 2 : 3;
    constexpr int kGreenMaximum = Layout565 ? 63 : 31;
    constexpr int kRedShift = Layout565 ? 11 : 10;
    const size_t rowSlots = (size_t(src.width) + 1) * 3;
    std::vector<int32_t> errors(rowSlots * 2, 0);
    int32_t* current = errors.data() + 3; // column 0
    int32_t* next = errors.data() + rowSlots + 3;

    for (int32_t i = 0; i < src.height; ++i) {
        const uint8_t* in = src.samples + ptrdiff_t(i) * src.rowBytes;
        auto* out = reinterpret_cast<uint16_t*>(pixels + ptrdiff_t(i) * pitch);
        ChannelErrors red, green, blue;
        for (int32_t j = 0; j < src.width; ++j, in += src.stride) {
            const int32_t r = in[0], g = in[1], b = in[2];
            const int32_t* here = current + 3 * j;
            int32_t er, eg, eb;
            const int32_t r5 = reduce<3, 31>(r, here[0] + red.right, er);
            const int32_t gq = reduce<kGreenDropped, kGreenMaximum>(g, here[1] + green.right, eg);
            const int32_t b5 = reduce<3, 31>(b, here[2] + blue.right, eb);
            uint16_t pixel = uint16_t(r5 << kRedShift | gq << 5 | b5);
            if constexpr (!Layout565) {
                const bool keyGrey = r == 181 && g == 181 && b == 181;
                bool translucent = false;
                if constexpr (HasAlpha)
                    translucent = in[3] <= 253;
                if (keyGrey || translucent) {
                    pixel = kMarkedPixel555;
                    er = eg = eb = 0;
                }
            }
            out[j] = pixel;
            int32_t* belowLeft = next + 3 * (j - 1);
            spread(red, er, belowLeft);
            spread(green, eg, belowLeft + 1);
            spread(blue, eb, belowLeft + 2);
        }
        // The last column below has had its shares from the last two pixels.
        int32_t* last = next + 3 * (src.width - 1);
        last[0] = red.belowLeft;
        last[1] = green.belowLeft;
        last[2] = blue.belowLeft;
        std::swap(current, next);
    }
}

} // namespace

bool DitherToScreenLayout(const SampleRows& source, int32_t layoutCode, uint8_t* pixels, ptrdiff_t pitch) {
    if (layoutCode != 15 && layoutCode != 16)
        return false;
    if (source.width <= 0 || source.height <= 0 || source.stride < 3)
        return true;
    const bool alpha = source.stride != 3;
    if (layoutCode == 16)
        ditherRows<true, false>(source, pixels, pitch); // 5-6-5 never looks at alpha
    else if (alpha)
        ditherRows<false, true>(source, pixels, pitch);
    else
        ditherRows<false, false>(source, pixels, pitch);
    return true;
}

} // namespace qm
