#include "media/AlphaBlit.h"

#include <algorithm>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QM_HAVE_AVX2_PATH 1
#endif

namespace qm {
namespace {

// 16-bit pixels of one layout: red at `RedShift`, green `GreenBits` wide at 5, blue at 0. Every
// function is inlined where it is used, so that inside the AVX2 rows it is compiled for AVX2 too
// (legacy SSE code run with the wide registers' upper halves in use pays for every instruction).
#define QM_INLINE [[gnu::always_inline]] inline
template <int RedShift, int GreenBits>
struct Packing {
    QM_INLINE static uint16_t pack(uint32_t argb) {
        return uint16_t(((argb >> 19) & 0x1F) << RedShift |
                        ((argb >> (16 - GreenBits)) & ((1 << GreenBits) - 1)) << 5 | ((argb >> 3) & 0x1F));
    }
    QM_INLINE static uint32_t expand(uint32_t bits, int width) {
        return (bits << (8 - width)) | (bits >> (2 * width - 8));
    }
    QM_INLINE static uint16_t blend(uint32_t argb, uint16_t target) {
        const uint32_t a = argb >> 24;
        const uint32_t r = expand((target >> RedShift) & 0x1F, 5);
        const uint32_t g = expand((target >> 5) & ((1 << GreenBits) - 1), GreenBits);
        const uint32_t b = expand(target & 0x1F, 5);
        auto mix = [a](uint32_t source, uint32_t under) {
            return (source * a + under * (255 - a) + 127) / 255;
        };
        const uint32_t mixed =
            mix((argb >> 16) & 0xFF, r) << 16 | mix((argb >> 8) & 0xFF, g) << 8 | mix(argb & 0xFF, b);
        return pack(mixed);
    }
    QM_INLINE static void pixel(uint32_t argb, uint16_t& to) {
        const uint32_t a = argb >> 24;
        if (a == 255)
            to = pack(argb);
        else if (a != 0)
            to = blend(argb, to);
    }
    QM_INLINE static void pixels(const uint32_t* from, uint16_t* to, int count) {
        for (int i = 0; i < count; ++i)
            pixel(from[i], to[i]);
    }
    QM_INLINE static void row(const uint32_t* from, uint16_t* to, int count) {
        int i = 0;
#ifdef __SSE2__
        // Sprites are mostly wholly opaque or wholly transparent: eight pixels at a time are skipped
        // or packed together, and only mixed groups go pixel by pixel.
        const __m128i opaque = _mm_set1_epi32(255);
        const __m128i none = _mm_setzero_si128();
        for (; i + 8 <= count; i += 8) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 4));
            const __m128i alphaLow = _mm_srli_epi32(low, 24);
            const __m128i alphaHigh = _mm_srli_epi32(high, 24);
            const __m128i clearLow = _mm_cmpeq_epi32(alphaLow, none);
            const __m128i clearHigh = _mm_cmpeq_epi32(alphaHigh, none);
            if ((_mm_movemask_epi8(clearLow) & _mm_movemask_epi8(clearHigh)) == 0xFFFF)
                continue;
            const __m128i solidLow = _mm_cmpeq_epi32(alphaLow, opaque);
            const __m128i solidHigh = _mm_cmpeq_epi32(alphaHigh, opaque);
            const __m128i packed = _mm_packs_epi32(pack4(low), pack4(high));
            auto* at = reinterpret_cast<__m128i*>(to + i);
            if ((_mm_movemask_epi8(solidLow) & _mm_movemask_epi8(solidHigh)) == 0xFFFF) {
                _mm_storeu_si128(at, packed);
                continue;
            }
            if ((_mm_movemask_epi8(_mm_or_si128(solidLow, clearLow)) &
                 _mm_movemask_epi8(_mm_or_si128(solidHigh, clearHigh))) == 0xFFFF) {
                // Only opaque and transparent pixels: the opaque ones replace the target's.
                const __m128i keep = _mm_packs_epi32(solidLow, solidHigh);
                const __m128i under = _mm_loadu_si128(at);
                _mm_storeu_si128(at,
                                 _mm_or_si128(_mm_and_si128(keep, packed), _mm_andnot_si128(keep, under)));
                continue;
            }
            pixels(from + i, to + i, 8);
        }
#endif
        pixels(from + i, to + i, count - i);
    }
#ifdef __SSE2__
    // Four pixels packed into the low 16 bits of their lanes, sign-extended so that a saturating
    // pack keeps them as they are.
    QM_INLINE static __m128i pack4(__m128i argb) {
        const __m128i red = _mm_and_si128(_mm_srli_epi32(argb, 19), _mm_set1_epi32(0x1F));
        const __m128i green =
            _mm_and_si128(_mm_srli_epi32(argb, 16 - GreenBits), _mm_set1_epi32((1 << GreenBits) - 1));
        const __m128i blue = _mm_and_si128(_mm_srli_epi32(argb, 3), _mm_set1_epi32(0x1F));
        const __m128i packed =
            _mm_or_si128(_mm_or_si128(_mm_slli_epi32(red, RedShift), _mm_slli_epi32(green, 5)), blue);
        return _mm_srai_epi32(_mm_slli_epi32(packed, 16), 16);
    }
#endif
};

#ifdef QM_HAVE_AVX2_PATH
// The same rows sixteen pixels at a time on processors with AVX2.

// Eight pixels reduced to the layout, each in the low 16 bits of its lane: every channel's top bits
// shifted straight into place.
template <int RedShift, int GreenBits>
__attribute__((target("avx2"))) inline __m256i pack8(__m256i argb) {
    constexpr int kRedMask = 0x1F << RedShift;
    constexpr int kGreenMask = ((1 << GreenBits) - 1) << 5;
    const __m256i r = _mm256_and_si256(_mm256_srli_epi32(argb, 19 - RedShift), _mm256_set1_epi32(kRedMask));
    const __m256i g =
        _mm256_and_si256(_mm256_srli_epi32(argb, 11 - GreenBits), _mm256_set1_epi32(kGreenMask));
    const __m256i b = _mm256_and_si256(_mm256_srli_epi32(argb, 3), _mm256_set1_epi32(0x1F));
    return _mm256_or_si256(_mm256_or_si256(r, g), b);
}

enum class Group { Done, Mixed };

// Blends sixteen pixels when each is wholly opaque or wholly transparent; leaves them to the caller
// (Mixed) when any is partly transparent. The 16-bit packs work within 128-bit halves, so the
// pixels are packed in the order (0-3, 8-11, 4-7, 12-15), blended with the target taken in that same
// order, and put back in order once.
template <int RedShift, int GreenBits>
__attribute__((target("avx2"))) inline Group group16(const uint32_t* from, uint16_t* to) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8));
    const __m256i alpha = _mm256_packus_epi32(_mm256_srli_epi32(low, 24), _mm256_srli_epi32(high, 24));
    const __m256i clear = _mm256_cmpeq_epi16(alpha, _mm256_setzero_si256());
    if (uint32_t(_mm256_movemask_epi8(clear)) == 0xFFFFFFFFu)
        return Group::Done;
    const __m256i solid = _mm256_cmpeq_epi16(alpha, _mm256_set1_epi16(255));
    if (uint32_t(_mm256_movemask_epi8(_mm256_or_si256(solid, clear))) != 0xFFFFFFFFu)
        return Group::Mixed;
    const __m256i packed =
        _mm256_packus_epi32(pack8<RedShift, GreenBits>(low), pack8<RedShift, GreenBits>(high));
    auto* at = reinterpret_cast<__m256i*>(to);
    const __m256i under = _mm256_permute4x64_epi64(_mm256_loadu_si256(at), 0xD8);
    _mm256_storeu_si256(at, _mm256_permute4x64_epi64(_mm256_blendv_epi8(under, packed, solid), 0xD8));
    return Group::Done;
}

template <int RedShift, int GreenBits>
__attribute__((target("avx2"))) void rowAvx2(const uint32_t* from, uint16_t* to, int count) {
    using P = Packing<RedShift, GreenBits>;
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        if (group16<RedShift, GreenBits>(from + i, to + i) == Group::Mixed)
            P::row(from + i, to + i, 16);
    }
    if (i == count)
        return;
    // The row's end: the last sixteen pixels of the row, when it has as many, go as one group. The
    // pixels this group shares with the one before get the same value again: a group goes this way
    // only when all its pixels are opaque (packed again alike) or transparent (left alone).
    if (count >= 16 && group16<RedShift, GreenBits>(from + count - 16, to + count - 16) == Group::Done)
        return;
    P::row(from + i, to + i, count - i);
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

bool PlanBlend(const SDL_Surface* source, const SDL_Rect& from, const SDL_Surface* target, int x, int y,
               BlendArea& area) {
    const SDL_PixelFormat* format = target->format;
    const bool layout565 = format->BytesPerPixel == 2 && format->Rshift == 11 && format->Gshift == 5;
    const bool layout555 = format->BytesPerPixel == 2 && format->Rshift == 10 && format->Gshift == 5;
    if (source->format->format != SDL_PIXELFORMAT_ARGB8888 || (!layout565 && !layout555))
        return false;
    // Cut the source part to its surface, then the target place to the target's clip rectangle.
    int sx = from.x, sy = from.y, w = from.w, h = from.h;
    if (sx < 0) {
        w += sx;
        x -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        y -= sy;
        sy = 0;
    }
    w = std::min(w, source->w - sx);
    h = std::min(h, source->h - sy);
    const SDL_Rect& clip = target->clip_rect;
    if (x < clip.x) {
        sx += clip.x - x;
        w -= clip.x - x;
        x = clip.x;
    }
    if (y < clip.y) {
        sy += clip.y - y;
        h -= clip.y - y;
        y = clip.y;
    }
    w = std::min(w, clip.x + clip.w - x);
    h = std::min(h, clip.y + clip.h - y);
    area = BlendArea{sx, sy, x, y, w, h, layout565 ? Layout16::Rgb565 : Layout16::Rgb555};
    return true;
}

void BlendArgbRowOnto16(const uint32_t* from, uint16_t* to, int count, Layout16 layout) {
#ifdef QM_HAVE_AVX2_PATH
    if (HasAvx2()) {
        if (layout == Layout16::Rgb565)
            rowAvx2<11, 6>(from, to, count);
        else
            rowAvx2<10, 5>(from, to, count);
        return;
    }
#endif
    if (layout == Layout16::Rgb565)
        Packing<11, 6>::row(from, to, count);
    else
        Packing<10, 5>::row(from, to, count);
}

void BlendArgbOnto16(SDL_Surface* source, const SDL_Rect& from, SDL_Surface* target, int x, int y) {
    BlendArea area;
    if (!PlanBlend(source, from, target, x, y, area)) {
        SDL_Rect part = from;
        SDL_Rect to{x, y, 0, 0};
        SDL_BlitSurface(source, &part, target, &to);
        return;
    }
    if (area.width <= 0 || area.height <= 0)
        return;
    if (SDL_LockSurface(source) != 0)
        return;
    if (SDL_LockSurface(target) != 0) {
        SDL_UnlockSurface(source);
        return;
    }
    for (int row = 0; row < area.height; ++row) {
        const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->pixels) +
                                                           (area.sourceY + row) * source->pitch) +
                         area.sourceX;
        auto* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(target->pixels) +
                                                (area.y + row) * target->pitch) +
                    area.x;
        BlendArgbRowOnto16(in, out, area.width, area.layout);
    }
    SDL_UnlockSurface(target);
    SDL_UnlockSurface(source);
}

} // namespace qm
