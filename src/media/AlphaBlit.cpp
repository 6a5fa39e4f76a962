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

// 16-bit pixels of one layout: red at `redShift`, green `greenBits` wide at 5, blue at 0.
template <int RedShift, int GreenBits>
struct Layout16 {
    static uint16_t pack(uint32_t argb) {
        return uint16_t(((argb >> 19) & 0x1F) << RedShift |
                        ((argb >> (16 - GreenBits)) & ((1 << GreenBits) - 1)) << 5 | ((argb >> 3) & 0x1F));
    }
    static uint32_t expand(uint32_t bits, int width) {
        return (bits << (8 - width)) | (bits >> (2 * width - 8));
    }
    static uint16_t blend(uint32_t argb, uint16_t target) {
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
    static void pixel(uint32_t argb, uint16_t& to) {
        const uint32_t a = argb >> 24;
        if (a == 255)
            to = pack(argb);
        else if (a != 0)
            to = blend(argb, to);
    }
    static void row(const uint32_t* from, uint16_t* to, int count) {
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
            for (int k = 0; k < 8; ++k)
                pixel(from[i + k], to[i + k]);
        }
#endif
        for (; i < count; ++i)
            pixel(from[i], to[i]);
    }
#ifdef __SSE2__
    // Four pixels packed into the low 16 bits of their lanes, sign-extended so that a saturating
    // pack keeps them as they are.
    static __m128i pack4(__m128i argb) {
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
// The same row sixteen pixels at a time, on processors with AVX2; groups that hold partly
// transparent pixels, and the row's end, go the narrower way.
template <int RedShift, int GreenBits>
__attribute__((target("avx2"))) inline __m256i pack8(__m256i argb) {
    const __m256i r = _mm256_and_si256(_mm256_srli_epi32(argb, 19), _mm256_set1_epi32(0x1F));
    const __m256i g =
        _mm256_and_si256(_mm256_srli_epi32(argb, 16 - GreenBits), _mm256_set1_epi32((1 << GreenBits) - 1));
    const __m256i b = _mm256_and_si256(_mm256_srli_epi32(argb, 3), _mm256_set1_epi32(0x1F));
    const __m256i packed =
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, RedShift), _mm256_slli_epi32(g, 5)), b);
    return _mm256_srai_epi32(_mm256_slli_epi32(packed, 16), 16);
}

template <int RedShift, int GreenBits>
__attribute__((target("avx2"))) void rowAvx2(const uint32_t* from, uint16_t* to, int count) {
    const __m256i opaque = _mm256_set1_epi32(255);
    const __m256i none = _mm256_setzero_si256();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 8));
        const __m256i alphaLow = _mm256_srli_epi32(low, 24);
        const __m256i alphaHigh = _mm256_srli_epi32(high, 24);
        const __m256i clearLow = _mm256_cmpeq_epi32(alphaLow, none);
        const __m256i clearHigh = _mm256_cmpeq_epi32(alphaHigh, none);
        if (uint32_t(_mm256_movemask_epi8(clearLow) & _mm256_movemask_epi8(clearHigh)) == 0xFFFFFFFFu)
            continue;
        const __m256i solidLow = _mm256_cmpeq_epi32(alphaLow, opaque);
        const __m256i solidHigh = _mm256_cmpeq_epi32(alphaHigh, opaque);
        const uint32_t binary = uint32_t(_mm256_movemask_epi8(_mm256_or_si256(solidLow, clearLow)) &
                                         _mm256_movemask_epi8(_mm256_or_si256(solidHigh, clearHigh)));
        if (binary != 0xFFFFFFFFu) {
            Layout16<RedShift, GreenBits>::row(from + i, to + i, 16);
            continue;
        }
        // packs works within 128-bit halves: put the quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(
            _mm256_packs_epi32(pack8<RedShift, GreenBits>(low), pack8<RedShift, GreenBits>(high)), 0xD8);
        const __m256i keep = _mm256_permute4x64_epi64(_mm256_packs_epi32(solidLow, solidHigh), 0xD8);
        auto* at = reinterpret_cast<__m256i*>(to + i);
        const __m256i under = _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, _mm256_blendv_epi8(under, packed, keep));
    }
    // The row's end goes through a padded copy (transparent beyond the row), so that it too is
    // handled sixteen pixels at once.
    if (i < count) {
        uint32_t paddedFrom[16] = {};
        uint16_t paddedTo[16] = {};
        std::copy(from + i, from + count, paddedFrom);
        std::copy(to + i, to + count, paddedTo);
        rowAvx2<RedShift, GreenBits>(paddedFrom, paddedTo, 16);
        std::copy_n(paddedTo, count - i, to + i);
    }
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

void BlendArgbOnto16(SDL_Surface* source, const SDL_Rect& from, SDL_Surface* target, int x, int y) {
    const SDL_PixelFormat* format = target->format;
    const bool layout565 = format->BytesPerPixel == 2 && format->Rshift == 11 && format->Gshift == 5;
    const bool layout555 = format->BytesPerPixel == 2 && format->Rshift == 10 && format->Gshift == 5;
    if (source->format->format != SDL_PIXELFORMAT_ARGB8888 || (!layout565 && !layout555)) {
        SDL_Rect part = from;
        SDL_Rect to{x, y, 0, 0};
        SDL_BlitSurface(source, &part, target, &to);
        return;
    }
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
    if (w <= 0 || h <= 0)
        return;
    if (SDL_LockSurface(source) != 0)
        return;
    if (SDL_LockSurface(target) != 0) {
        SDL_UnlockSurface(source);
        return;
    }
    for (int row = 0; row < h; ++row) {
        const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->pixels) +
                                                           (sy + row) * source->pitch) +
                         sx;
        auto* out =
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(target->pixels) + (y + row) * target->pitch) +
            x;
#ifdef QM_HAVE_AVX2_PATH
        if (HasAvx2()) {
            if (layout565)
                rowAvx2<11, 6>(in, out, w);
            else
                rowAvx2<10, 5>(in, out, w);
            continue;
        }
#endif
        if (layout565)
            Layout16<11, 6>::row(in, out, w);
        else
            Layout16<10, 5>::row(in, out, w);
    }
    SDL_UnlockSurface(target);
    SDL_UnlockSurface(source);
}

} // namespace qm
