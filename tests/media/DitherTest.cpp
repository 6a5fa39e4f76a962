#include "media/Dither.h"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

// The conversion written out the long way, one channel at a time over two whole error rows, as a
// second opinion on the fast version.
std::vector<uint16_t> referenceDither(const std::vector<uint8_t>& in, int width, int height, int stride,
                                      int layout) {
    std::vector<uint16_t> out(size_t(width * height));
    std::vector<int> current(size_t(width * 4), 0), next(size_t(width * 4), 0);
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            const uint8_t* p = &in[size_t((i * width + j) * stride)];
            if (layout == 15 &&
                ((p[0] == 181 && p[1] == 181 && p[2] == 181) || (stride != 3 && p[3] <= 253))) {
                out[size_t(i * width + j)] = 0x5AD6;
                continue;
            }
            int channel[3];
            for (int c = 0; c < 3; ++c) {
                const int q = (c == 1 && layout == 16) ? 2 : 3;
                const int maximum = (1 << (8 - q)) - 1;
                const int v = p[c];
                int d = (current[size_t(j * 4 + c)] >> 4) + (v & ((1 << q) - 1));
                int result = v >> q;
                if (d > (1 << (q - 1))) {
                    if (result < maximum)
                        ++result;
                    d -= 1 << q;
                }
                channel[c] = result;
                if (j < width - 1)
                    current[size_t((j + 1) * 4 + c)] += 7 * d;
                if (j < width - 1 && i < height - 1)
                    next[size_t((j + 1) * 4 + c)] += d;
                if (j > 0 && i < height - 1)
                    next[size_t((j - 1) * 4 + c)] += 3 * d;
                if (i < height - 1)
                    next[size_t(j * 4 + c)] += 5 * d;
            }
            out[size_t(i * width + j)] =
                uint16_t(layout == 16 ? channel[0] << 11 | channel[1] << 5 | channel[2]
                                      : channel[0] << 10 | channel[1] << 5 | channel[2]);
        }
        current.swap(next);
        std::fill(next.begin(), next.end(), 0);
    }
    return out;
}

std::vector<uint16_t> dither(const std::vector<uint8_t>& in, int width, int height, int stride, int layout) {
    std::vector<uint16_t> out(size_t(width * height), 0xEEEE);
    SampleRows rows{in.data(), width, height, stride, ptrdiff_t(width) * stride};
    EXPECT_TRUE(
        DitherToScreenLayout(rows, layout, reinterpret_cast<uint8_t*>(out.data()), ptrdiff_t(width) * 2));
    return out;
}

std::vector<uint8_t> greyPixels(std::initializer_list<uint8_t> values) {
    std::vector<uint8_t> out;
    for (uint8_t v : values)
        out.insert(out.end(), {v, v, v});
    return out;
}

struct RowCase {
    const char* what;
    int layout;
    int stride;
    std::vector<uint8_t> samples; // one row
    std::vector<uint16_t> expected;
};

class DitherRow : public testing::TestWithParam<RowCase> {};

TEST_P(DitherRow, GivesTheExpectedPixels) {
    const RowCase& c = GetParam();
    const int width = int(c.samples.size()) / c.stride;
    EXPECT_EQ(dither(c.samples, width, 1, c.stride, c.layout), c.expected) << c.what;
}

// Grey 100 has the low bits 4 (of 8) in red and blue: the first pixel keeps 12, the 7/16 it passes on
// tip the second to 13, whose negative rest brings the third back to 12. Green on 5-6-5 has low bits
// 0 and stays 25.
// Grey 181 (low bits 5) rounds up to 23 when dithered; on 5-5-5 it is marked and stays 22 (0x5AD6).
INSTANTIATE_TEST_SUITE_P(
    Cases, DitherRow,
    testing::Values(
        RowCase{"grey 100 on 5-6-5", 16, 3, greyPixels({100, 100, 100}), {0x632C, 0x6B2D, 0x632C}},
        RowCase{"grey 100 on 5-5-5", 15, 3, greyPixels({100, 100, 100}), {0x318C, 0x35AD, 0x318C}},
        RowCase{"grey 181 alone on 5-5-5 is marked", 15, 3, greyPixels({181}), {0x5AD6}},
        RowCase{"grey 181 after error on 5-5-5 is still marked",
                15,
                3,
                greyPixels({100, 181, 181}),
                {0x318C, 0x5AD6, 0x5AD6}},
        RowCase{"grey 181 on 5-6-5 is dithered", 16, 3, greyPixels({181}), {23 << 11 | 45 << 5 | 23}},
        RowCase{"a marked pixel passes on no error",
                15,
                3,
                greyPixels({100, 181, 100}),
                {0x318C, 0x5AD6, 0x318C}},
        RowCase{"181 in two channels only is not marked", 15, 3, {181, 181, 180}, {23 << 10 | 23 << 5 | 22}},
        RowCase{"alpha 255 and 254 convert normally",
                15,
                4,
                {100, 100, 100, 255, 100, 100, 100, 254},
                {0x318C, 0x35AD}},
        RowCase{
            "alpha 253 and 0 are marked on 5-5-5", 15, 4, {100, 100, 100, 253, 0, 0, 0, 0}, {0x5AD6, 0x5AD6}},
        RowCase{
            "alpha does not mark on 5-6-5", 16, 4, {100, 100, 100, 253, 100, 100, 100, 0}, {0x632C, 0x6B2D}},
        RowCase{"white after rounding up stays at the maximum on 5-6-5",
                16,
                3,
                greyPixels({255, 255, 255, 255}),
                {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
        RowCase{"white after rounding up stays at the maximum on 5-5-5",
                15,
                3,
                greyPixels({252, 255, 255, 255}),
                {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF}}));

TEST(Dither, WhiteNeverPassesTheMaximumWhateverTheErrorAround) {
    // A field of 7 (low bits all set) drives the carried error up before the white pixels.
    const int width = 32, height = 8;
    std::vector<uint8_t> samples;
    for (int i = 0; i < width * height; ++i)
        samples.insert(samples.end(), 3, uint8_t(i % 3 == 2 ? 255 : 7 + 8 * 30));
    for (int layout : {15, 16})
        for (uint16_t pixel : dither(samples, width, height, 3, layout)) {
            const int red = layout == 16 ? pixel >> 11 : pixel >> 10;
            const int green = layout == 16 ? (pixel >> 5) & 63 : (pixel >> 5) & 31;
            EXPECT_LE(red, 31);
            EXPECT_LE(green, layout == 16 ? 63 : 31);
            if (layout == 15) {
                EXPECT_EQ(pixel & 0x8000, 0);
            }
        }
}

TEST(Dither, GradientMatchesTheLongFormPerLayout) {
    // A small gradient with two marked pixels, RGB and RGBA.
    const int width = 7, height = 5;
    for (int stride : {3, 4}) {
        std::vector<uint8_t> samples;
        for (int i = 0; i < height; ++i)
            for (int j = 0; j < width; ++j) {
                const bool marked = (i == 2 && j == 3) || (i == 4 && j == 0);
                samples.push_back(uint8_t(marked ? 181 : 30 * j + 5 * i));
                samples.push_back(uint8_t(marked ? 181 : 200 - 25 * i));
                samples.push_back(uint8_t(marked ? 181 : 37 * j + 11 * i));
                if (stride == 4)
                    samples.push_back(uint8_t(j == 6 ? 253 : 255));
            }
        for (int layout : {15, 16})
            EXPECT_EQ(dither(samples, width, height, stride, layout),
                      referenceDither(samples, width, height, stride, layout))
                << "layout " << layout << " stride " << stride;
    }
}

TEST(Dither, RandomPicturesMatchTheLongForm) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        const int width = 1 + int(random() % 40), height = 1 + int(random() % 12);
        const int stride = 3 + int(random() % 3);
        std::vector<uint8_t> samples(size_t(width * height * stride));
        for (uint8_t& s : samples)
            s = random() % 5 == 0 ? 181 : uint8_t(random() % 7 == 0 ? 253 + random() % 3 : random());
        for (int layout : {15, 16})
            ASSERT_EQ(dither(samples, width, height, stride, layout),
                      referenceDither(samples, width, height, stride, layout))
                << width << "x" << height << " stride " << stride << " layout " << layout;
    }
}

TEST(Dither, RowsFollowThePitchAndOtherLayoutsWriteNothing) {
    std::vector<uint8_t> samples = greyPixels({100, 100, 100, 100, 100, 100});
    std::vector<uint16_t> out(8, 0xEEEE); // 2 rows of 3 pixels, 4 pixels apart
    SampleRows rows{samples.data(), 3, 2, 3, 9};
    ASSERT_TRUE(DitherToScreenLayout(rows, 16, reinterpret_cast<uint8_t*>(out.data()), 8));
    EXPECT_EQ(out, (std::vector<uint16_t>{0x632C, 0x6B2D, 0x632C, 0xEEEE, 0x632C, 0x6B2D, 0x632C, 0xEEEE}));

    std::vector<uint16_t> untouched(8, 0xEEEE);
    EXPECT_FALSE(DitherToScreenLayout(rows, 24, reinterpret_cast<uint8_t*>(untouched.data()), 8));
    EXPECT_EQ(untouched, std::vector<uint16_t>(8, 0xEEEE));
}

} // namespace
} // namespace qm
