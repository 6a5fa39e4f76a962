#include "media/AlphaBlit.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

// The blend pixel by pixel, as the documentation of BlendArgbOnto16 states it.
uint16_t reference(uint32_t argb, uint16_t under, bool layout565) {
    const uint32_t a = argb >> 24;
    const int greenBits = layout565 ? 6 : 5;
    const int redShift = layout565 ? 11 : 10;
    auto expand = [](uint32_t bits, int width) { return (bits << (8 - width)) | (bits >> (2 * width - 8)); };
    auto mix = [a](uint32_t source, uint32_t target) {
        return (source * a + target * (255 - a) + 127) / 255;
    };
    const uint32_t r = mix((argb >> 16) & 0xFF, expand((under >> redShift) & 0x1F, 5));
    const uint32_t g = mix((argb >> 8) & 0xFF, expand((under >> 5) & ((1u << greenBits) - 1), greenBits));
    const uint32_t b = mix(argb & 0xFF, expand(under & 0x1F, 5));
    return uint16_t((r >> 3) << redShift | (g >> (8 - greenBits)) << 5 | (b >> 3));
}

// Rows of every mixture (wholly clear, wholly opaque, clear and opaque, partly transparent) and
// widths that are not multiples of the wide paths' steps, in both layouts.
TEST(AlphaBlit, EveryPathBlendsAsThePixelRuleSays) {
    std::mt19937 random(7);
    for (const bool layout565 : {true, false}) {
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 67, 8, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(
            0, 80, 10, 16, layout565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555);
        ASSERT_TRUE(source && target);
        for (int32_t y = 0; y < 8; ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(source->pixels) + y * source->pitch);
            for (int32_t x = 0; x < 67; ++x) {
                const uint32_t colour = random() & 0xFFFFFF;
                const uint32_t kinds[] = {0u, 255u, (x / 8) % 2 ? 255u : 0u, uint32_t(random() % 256)};
                row[x] = kinds[y % 4] << 24 | colour;
            }
        }
        std::vector<uint16_t> before;
        for (int32_t y = 0; y < 10; ++y) {
            auto* row =
                reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(target->pixels) + y * target->pitch);
            for (int32_t x = 0; x < 80; ++x)
                before.push_back(row[x] = uint16_t(random()) & (layout565 ? 0xFFFF : 0x7FFF));
        }
        // Placed at (20, 4): the source's last rows fall off the target's bottom, its right columns
        // off the right edge.
        BlendArgbOnto16(source, SDL_Rect{1, 0, 66, 8}, target, 20, 4);
        for (int32_t y = 0; y < 10; ++y) {
            const auto* row =
                reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(target->pixels) + y * target->pitch);
            for (int32_t x = 0; x < 80; ++x) {
                const uint16_t under = before[size_t(y * 80 + x)];
                uint16_t expected = under;
                const int32_t sx = x - 20 + 1;
                const int32_t sy = y - 4;
                if (sx >= 1 && sx < 67 && sy >= 0 && sy < 8) {
                    const uint32_t argb = reinterpret_cast<const uint32_t*>(
                        static_cast<uint8_t*>(source->pixels) + sy * source->pitch)[sx];
                    const uint32_t a = argb >> 24;
                    expected = a == 0 ? under : reference(argb, under, layout565);
                }
                ASSERT_EQ(row[x], expected) << (layout565 ? "565 " : "555 ") << x << "," << y;
            }
        }
        SDL_FreeSurface(source);
        SDL_FreeSurface(target);
    }
}

// Rows of every width up to three wide groups, in stretches of each kind of pixel whose lengths do
// not line up with the groups: the ends of rows, and groups that follow a mixed one, blend as the
// pixel rule says.
TEST(AlphaBlit, RowsOfEveryWidthBlendAsThePixelRuleSays) {
    std::mt19937 random(11);
    for (const Layout16 layout : {Layout16::Rgb565, Layout16::Rgb555}) {
        const bool layout565 = layout == Layout16::Rgb565;
        for (int32_t width = 0; width <= 48; ++width) {
            for (const int32_t stretch : {1, 3, 7, 13}) {
                std::vector<uint32_t> from(size_t(width) + 1, 0xFFFFFFFF); // opaque past the row
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t kinds[] = {0u, 255u, 255u, 0u, uint32_t(1 + random() % 254)};
                    from[size_t(x)] = kinds[(x / stretch + width) % 5] << 24 | (random() & 0xFFFFFF);
                }
                std::vector<uint16_t> to(size_t(width) + 1);
                for (uint16_t& pixel : to)
                    pixel = uint16_t(random()) & (layout565 ? 0xFFFF : 0x7FFF);
                const std::vector<uint16_t> under = to;
                BlendArgbRowOnto16(from.data(), to.data(), width, layout);
                for (int32_t x = 0; x <= width; ++x) {
                    const uint32_t a = from[size_t(x)] >> 24;
                    const uint16_t expected = x == width || a == 0 // nothing past the row is touched
                                                  ? under[size_t(x)]
                                                  : reference(from[size_t(x)], under[size_t(x)], layout565);
                    ASSERT_EQ(to[size_t(x)], expected) << (layout565 ? "565" : "555") << " width " << width
                                                       << " stretch " << stretch << " at " << x;
                }
            }
        }
    }
}

} // namespace
} // namespace qm
