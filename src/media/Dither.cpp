#include "media/Dither.h"

#include <algorithm>
#include <vector>

namespace qm {
namespace {

// One channel of one pixel. `carry` holds the error (sixteenths) arriving from the left neighbour;
// `below` points at this column's three-slot group in the next row's error row.
template <int DroppedBits, int Maximum>
inline int32_t ditherChannel(int32_t value, int32_t errorHere, int32_t& carry, int32_t* belowLeft,
                             int32_t* below, int32_t* belowRight) {
    constexpr int32_t kLowMask = (1 << DroppedBits) - 1;
    constexpr int32_t kHalfStep = 1 << (DroppedBits - 1);
    constexpr int32_t kStep = 1 << DroppedBits;
    int32_t d = ((errorHere + carry) >> 4) + (value & kLowMask);
    int32_t out = value >> DroppedBits;
    if (d > kHalfStep) {
        out = std::min(out + 1, Maximum);
        d -= kStep;
    }
    carry = 7 * d;
    *belowLeft += 3 * d;
    *below += 5 * d;
    *belowRight += d;
    return out;
}

// The error rows hold three channels per column with one spare column on either side, so that the
// shares that would fall off the left or right edge land in slots nobody reads.
template <bool Layout565>
void ditherRows(const SampleRows& src, uint8_t* pixels, ptrdiff_t pitch) {
    constexpr int kGreenDropped = Layout565 ? 2 : 3;
    constexpr int kGreenMaximum = Layout565 ? 63 : 31;
    constexpr int kRedShift = Layout565 ? 11 : 10;
    const size_t rowSlots = (size_t(src.width) + 2) * 3;
    std::vector<int32_t> errors(rowSlots * 2, 0);
    int32_t* current = errors.data();
    int32_t* next = errors.data() + rowSlots;
    const bool hasAlpha = src.stride != 3;

    for (int32_t i = 0; i < src.height; ++i) {
        const uint8_t* in = src.samples + ptrdiff_t(i) * src.rowBytes;
        auto* out = reinterpret_cast<uint16_t*>(pixels + ptrdiff_t(i) * pitch);
        int32_t carryR = 0, carryG = 0, carryB = 0;
        for (int32_t j = 0; j < src.width; ++j, in += src.stride) {
            const size_t slot = (size_t(j) + 1) * 3;
            const int32_t r = in[0], g = in[1], b = in[2];
            if (!Layout565 && ((r == 181 && g == 181 && b == 181) || (hasAlpha && in[3] <= 253))) {
                out[j] = kMarkedPixel555;
                carryR = carryG = carryB = 0;
                continue;
            }
            int32_t* below = next + slot;
            const int32_t r5 = ditherChannel<3, 31>(r, current[slot], carryR, below - 3, below, below + 3);
            const int32_t gq = ditherChannel<kGreenDropped, kGreenMaximum>(g, current[slot + 1], carryG,
                                                                           below - 2, below + 1, below + 4);
            const int32_t b5 =
                ditherChannel<3, 31>(b, current[slot + 2], carryB, below - 1, below + 2, below + 5);
            out[j] = uint16_t(r5 << kRedShift | gq << 5 | b5);
        }
        std::swap(current, next);
        std::fill(next, next + rowSlots, 0);
    }
}

} // namespace

bool DitherToScreenLayout(const SampleRows& source, int32_t layoutCode, uint8_t* pixels, ptrdiff_t pitch) {
    if (source.width <= 0 || source.height <= 0 || source.stride < 3)
        return layoutCode == 15 || layoutCode == 16;
    if (layoutCode == 16)
        ditherRows<true>(source, pixels, pitch);
    else if (layoutCode == 15)
        ditherRows<false>(source, pixels, pitch);
    else
        return false;
    return true;
}

} // namespace qm
