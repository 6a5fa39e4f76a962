#include "media/Dither.h"

#include "support/CaseNames.h"

#include <algorithm>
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
                {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF}}),
    test::NameFromWhat{});

TEST(Dither, NoChannelPassesItsMaximumWhateverTheErrorAround) {
    // Values whose low bits are (nearly) all set drive the carried error up; channels differ so that
    // one overflowing into its neighbour shows. Each channel must come out as v >> q or one more,
    // never above its maximum: an overflow would wrap to a small value or carry into the next channel.
    const uint8_t values[] = {255, 252, 247, 255, 250, 254, 255};
    const int width = 32, height = 8;
    std::vector<uint8_t> samples;
    for (int i = 0; i < width * height; ++i)
        for (int c = 0; c < 3; ++c)
            samples.push_back(values[(i + 2 * c) % 7]);
    for (int layout : {15, 16}) {
        const std::vector<uint16_t> pixels = dither(samples, width, height, 3, layout);
        for (size_t p = 0; p < pixels.size(); ++p) {
            const uint16_t pixel = pixels[p];
            const int greenBits = layout == 16 ? 6 : 5;
            const int decoded[3] = {pixel >> (5 + greenBits), (pixel >> 5) & ((1 << greenBits) - 1),
                                    pixel & 31};
            for (int c = 0; c < 3; ++c) {
                const int dropped = c == 1 ? 8 - greenBits : 3;
                const int maximum = (1 << (8 - dropped)) - 1;
                const int v = samples[p * 3 + size_t(c)];
                const int low = v >> dropped;
                EXPECT_GE(decoded[c], low) << "layout " << layout << " pixel " << p << " channel " << c;
                EXPECT_LE(decoded[c], std::min(low + 1, maximum))
                    << "layout " << layout << " pixel " << p << " channel " << c;
            }
            if (layout == 15) {
                EXPECT_EQ(pixel & 0x8000, 0) << "pixel " << p;
            }
        }
    }
}

// An 8 x 4 gradient whose channels run in different directions, with grey 181 at row 1 column 4
// (marked on 5-5-5, dithered on 5-6-5). Worked out from the rule: the first pixel (3, 255, 13) gives
// red 0 (low bits 3, kept), green at its maximum (rounded up and held there) and blue 2 (low bits 5,
// rounded up): 0x07E2 on 5-6-5 and 0x03E2 on 5-5-5.
TEST(Dither, SmallGradientGivesFixedPixelsPerLayout) {
    const int width = 8, height = 4;
    std::vector<uint8_t> samples;
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            if (i == 1 && j == 4)
                samples.insert(samples.end(), {181, 181, 181});
            else
                samples.insert(samples.end(),
                               {uint8_t(36 * j + 3), uint8_t(255 - 20 * i - 9 * j), uint8_t(70 * i + 13)});
        }
    const std::vector<uint16_t> expected565 = {
        0x07E2, 0x2FA1, 0x4F62, 0x7721, 0x96E2, 0xBE81, 0xDE42, 0xFE01, //
        0x074A, 0x2F2A, 0x4ECB, 0x768A, 0xBDB7, 0xBDEA, 0xDDAA, 0xFD6B, //
        0x06D3, 0x2E73, 0x5633, 0x75F3, 0x95B3, 0xBD53, 0xDD13, 0xFCD3, //
        0x061C, 0x2DFC, 0x4D9C, 0x755C, 0x94FC, 0xBCDC, 0xDC7C, 0xFC3C, //
    };
    const std::vector<uint16_t> expected555 = {
        0x03E2, 0x17E1, 0x27A2, 0x3BA1, 0x4B62, 0x5F41, 0x6F22, 0x7F01, //
        0x03AA, 0x178A, 0x276B, 0x3B4A, 0x5AD6, 0x5F0A, 0x6ECA, 0x7ECB, //
        0x0373, 0x1753, 0x2B33, 0x3AF3, 0x4AD3, 0x5EB3, 0x6E93, 0x7E73, //
        0x031C, 0x16FC, 0x26DC, 0x3ABC, 0x4A9C, 0x5E7C, 0x6E5C, 0x7E1C, //
    };
    EXPECT_EQ(dither(samples, width, height, 3, 16), expected565);
    EXPECT_EQ(dither(samples, width, height, 3, 15), expected555);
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
