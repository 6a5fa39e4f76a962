/*
 * Tests DrawFrame, which turns run-coded colour indices into 32-bit pixels on a caller's surface
 * with a stride. At full size it ORs a mark into the red byte of each pixel's colour. When
 * shrinking, the Plain path copies the pixels at the kept steps, while the Average path writes
 * running means and turns transparent colours black. Every test fills its surface with a sentinel
 * first, so any pixel written outside the frame, the size limits or the window shows up as a
 * changed value. A frame is built by listing colour indices and passing them through
 * EncodePixelCodes.
 */
#include "media/FrameDrawing.h"

#include "media/FrameCodes.h"

#include <iterator>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

// A frame of `width` x `height` whose pixel (x, y) has colour index 1 + y * width + x.
struct NumberedFrame {
    // Each index is distinct, so every drawn pixel shows exactly which source pixel it came from.
    // For a width of 3, row 0 holds indices 1, 2 and 3.
    NumberedFrame(int32_t w, int32_t h) : width(w), height(h) {
        std::vector<uint16_t> indices;
        for (int32_t i = 0; i < w * h; ++i)
            indices.push_back(uint16_t(1 + i));
        codes = EncodePixelCodes(indices, w, h);
    }
    int32_t width;
    int32_t height;
    std::vector<uint16_t> codes;
};

// Draws onto a 64 by 64 surface, limited to maxWidth columns and maxHeight rows, and returns the
// whole surface so the caller can check both the drawn pixels and the untouched ones.
std::vector<uint32_t> draw(const NumberedFrame& frame, const ColourTable& colours, uint32_t value,
                           ShrinkPath path, int32_t maxWidth = 64, int32_t maxHeight = 64) {
    // The sentinel fill shows which pixels DrawFrame never wrote.
    std::vector<uint32_t> pixels(64 * 64, 0xDEADBEEF);
    DrawFrame(frame.codes, frame.width, frame.height, colours, value, path, pixels.data(), 64, maxWidth, 0,
              maxHeight);
    return pixels;
}

TEST(FrameDrawing, FullSizeMarksTheRedByte) {
    ColourTable colours;
    colours.setColour(1, 0xFF102030);
    colours.setColour(2, 0x80102030);
    colours.setColour(3, 0x00000000);
    const NumberedFrame frame(3, 1);
    struct Case {
        uint32_t value;
        uint32_t expected[3];
    };
    // A worked example: colour 0xFF102030 has red byte 0x10, and 0x10 | 10 gives 0x1A. With the
    // highlight, (0xFF + 10) & 0xFF is 0x09, and 0x10 | 0x09 gives 0x19. For alpha 0x80, 0x8A |
    // 0x10 gives 0x9A.
    const Case cases[] = {
        {kFullScale, {0xFF1A2030, 0x801A2030, 0x000A0000}},                  // red | 10
        {kFullScale | kHighlightByte, {0xFF192030, 0x809A2030, 0x000A0000}}, // red | (alpha + 10) % 256
        {0x8000 | kHighlightByte, {0xFF192030, 0x809A2030, 0x000A0000}},     // the highlight draws full size
        {0x18000, {0xFF1A2030, 0x801A2030, 0x000A0000}},                     // above full size: one to one
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> pixels = draw(frame, colours, c.value, ShrinkPath::Plain);
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(pixels[size_t(x)], c.expected[x]) << std::hex << c.value << " x " << x;
        // The frame is 3 wide, so index 3 of the first row of the 64-wide surface has to keep the
        // sentinel.
        EXPECT_EQ(pixels[3], 0xDEADBEEF) << "nothing past the frame";
    }
}

// Every way a row of runs can be laid out (runs of one pixel, as finely shaded art codes it; runs of
// every length; long runs; short runs between long ones), at widths below, at and above the lengths
// that the fast paths paint at once, drawn whole and through windows, with either mark: each pixel is
// its own colour with the mark applied, and nothing outside the window is touched.
TEST(FrameDrawing, FullSizeDrawingPaintsEveryPixelsMarkedColour) {
    ColourTable colours;
    // Alpha varies as i * 37 % 256, so the highlight mark ((alpha + 10) & 0xFF) differs from index
    // to index instead of being constant.
    for (uint16_t i = 0; i < 300; ++i)
        colours.setColour(i, uint32_t(i * 37 % 256) << 24 | uint32_t(i) * 0x010203u);
    using Pattern = uint16_t (*)(int32_t x, int32_t y);
    // Each pattern gives the index at column x of row y. The run lengths EncodePixelCodes produces
    // depend on how many neighbouring pixels share an index.
    const Pattern patterns[] = {
        [](int32_t x, int32_t y) { return uint16_t((x * 7 + y) % 300); },                  // all different
        [](int32_t x, int32_t y) { return uint16_t((x / (1 + (x + y) % 16)) % 300); },     // 1 to 16
        [](int32_t x, int32_t y) { return uint16_t((x / 16 + y) % 300); },                 // 16 long
        [](int32_t x, int32_t y) { return uint16_t(x % 23 < 3 ? x * 5 % 300 : 200 + y); }, // mixed
    };
    const int32_t kHeight = 3;
    // The widths sit below, at and just above 16 and 32, which exercises runs that end exactly at
    // or cross those lengths.
    for (const int32_t width : {1, 5, 16, 17, 33, 83}) {
        for (size_t p = 0; p < std::size(patterns); ++p) {
            const Pattern pattern = patterns[p];
            std::vector<uint16_t> indices;
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < width; ++x)
                    indices.push_back(pattern(x, y));
            const std::vector<uint16_t> codes = EncodePixelCodes(indices, width, kHeight);
            for (const bool highlight : {false, true}) {
                // The second window trims columns on both sides and the first row. For width 16 it
                // is columns 5 to 11 of rows 1 and 2. For width 1 it is column 0 of rows 1 and 2.
                for (const DrawWindow window : {DrawWindow{0, 0, width, kHeight},
                                                DrawWindow{width / 3, 1, width - width / 4, kHeight}}) {
                    // The surface is 100 wide and 4 high, which leaves room to the right of the
                    // widest frame (83) and one row below the 3-row frame to check for stray
                    // writes.
                    std::vector<uint32_t> pixels(100 * 4, 0xDEADBEEF);
                    DrawFrame(codes, width, kHeight, colours, kFullScale | (highlight ? kHighlightByte : 0),
                              ShrinkPath::Plain, pixels.data(), 100, window);
                    for (int32_t y = 0; y < 4; ++y) {
                        for (int32_t x = 0; x < 100; ++x) {
                            uint32_t expected = 0xDEADBEEF;
                            if (x >= window.x0 && x < window.x1 && y >= window.y0 && y < window.y1) {
                                const uint32_t colour = colours.colour(indices[size_t(y * width + x)]);
                                // Without the highlight the mark is the constant 10. With it, the
                                // mark is alpha plus 10 wrapped to a byte, and it is ORed into the
                                // red byte just as the first test shows.
                                const uint32_t mark = highlight ? ((colour >> 24) + 10) & 0xFF : 10;
                                expected = colour | mark << 16;
                            }
                            ASSERT_EQ(pixels[size_t(y * 100 + x)], expected)
                                << "width " << width << " pattern " << p << " highlight " << highlight
                                << " window " << window.x0 << "-" << window.x1 << " at " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

TEST(FrameDrawing, ShrinkingKeepsTheStepsWhereTheAccumulatorCarries) {
    ColourTable colours;
    for (uint16_t i = 1; i <= 64; ++i)
        colours.setColour(i, 0xFF000000u | uint32_t(i) << 16 | uint32_t(i * 2));
    // Pixel (x, y) has index 1 + y * 8 + x, and its colour keeps that index in the red byte and
    // twice it in the low byte.
    const NumberedFrame frame(8, 8);
    // Half size: rows and columns 0, 2, 4, 6; the plain path copies those pixels.
    const std::vector<uint32_t> plain = draw(frame, colours, 0x8000, ShrinkPath::Plain);
    for (int32_t y = 0; y < 4; ++y) {
        // At half size, output pixel (x, y) comes from source pixel (2x, 2y), whose index is 1 +
        // 2y * 8 + 2x. Output (1, 1) therefore shows index 19.
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(plain[size_t(y * 64 + x)], colours.colour(uint16_t(1 + 2 * y * 8 + 2 * x)))
                << x << "," << y;
    }
    // Half of 8 is 4, so column 4 of row 0 and row 4 of column 0 stay as the sentinel.
    EXPECT_EQ(plain[4], 0xDEADBEEF);
    EXPECT_EQ(plain[4 * 64], 0xDEADBEEF);

    // The averaging path writes, at each kept step, the running average of the pixels before it: the
    // first pixel, then the mean of each pair before the step.
    const std::vector<uint32_t> average = draw(frame, colours, 0x8000, ShrinkPath::Average);
    // The mean is taken per byte, truncating, across all four bytes including alpha.
    auto mean = [](uint32_t a, uint32_t b) {
        uint32_t out = 0;
        for (int c = 0; c < 32; c += 8)
            out |= ((((a >> c) & 0xFF) + ((b >> c) & 0xFF)) / 2) << c;
        return out;
    };
    EXPECT_EQ(average[0], colours.colour(1));
    EXPECT_EQ(average[1], mean(colours.colour(1), colours.colour(2)));
    // Output x = 2 takes source columns 2 and 3, which hold indices 3 and 4.
    EXPECT_EQ(average[2], mean(colours.colour(3), colours.colour(4)));
    // Output row 1 is source row 2 unchanged. Output column 3 averages source columns 4 and 5 of
    // that row, which hold indices 1 + 16 + 4 = 21 and 22.
    EXPECT_EQ(average[64 + 3], mean(colours.colour(21), colours.colour(22))) << "rows are kept, not averaged";

    EXPECT_EQ(ShrunkSize(8, 0x8000), 4);
    // The kept count rounds up: 3 pixels at 0x8000 keep 2, and 10 pixels at 0x4000 keep 3.
    EXPECT_EQ(ShrunkSize(3, 0x8000), 2);
    EXPECT_EQ(ShrunkSize(10, 0x4000), 3);
}

TEST(FrameDrawing, AveragingMakesTransparentColoursBlack) {
    ColourTable colours;
    colours.setColour(1, 0x00FFFFFF); // transparent, but not black
    colours.setColour(2, 0xFF204060);
    // One pixel of index 1, then runs of index 2 of lengths 1 and 2, fill the 4-pixel row.
    const std::vector<uint16_t> codes = {MakePixelCode(1, 1), MakePixelCode(2, 1), MakePixelCode(2, 2)};
    std::vector<uint32_t> out(4, 0);
    DrawFrame(codes, 4, 1, colours, 0x8000, ShrinkPath::Average, out.data(), 4, 4, 0, 1);
    EXPECT_EQ(out[0], 0u);
    // Per byte, (0xFF + 0) / 2 is 0x7F and (0x20 + 0) / 2 is 0x10, which shows the transparent
    // first pixel was averaged in as all zeros.
    EXPECT_EQ(out[1], 0x7F102030u) << "half of the opaque colour and of black";
    DrawFrame(codes, 4, 1, colours, 0x8000, ShrinkPath::Plain, out.data(), 4, 4, 0, 1);
    EXPECT_EQ(out[0], 0x00FFFFFFu) << "the plain path copies";
}

TEST(FrameDrawing, StaysInsideTheSurface) {
    ColourTable colours;
    for (uint16_t i = 1; i <= 100; ++i)
        colours.setColour(i, 0xFF000000u | i);
    const NumberedFrame frame(10, 10);
    for (uint32_t value : {kFullScale, 0xC000u}) {
        // The limit is 4 columns and 3 rows. At 0xC000 the 10-wide frame still shrinks to more
        // than 4 columns, so the limit cuts the shrunk image as well as the full-size one.
        std::vector<uint32_t> pixels = draw(frame, colours, value, ShrinkPath::Average, 4, 3);
        // Column 3 and row 2 are the last ones inside the limit and must be drawn. Column 4 and
        // row 3 are the first ones outside it.
        EXPECT_NE(pixels[3], 0xDEADBEEF) << std::hex << value;
        EXPECT_NE(pixels[2 * 64 + 3], 0xDEADBEEF);
        EXPECT_EQ(pixels[4], 0xDEADBEEF);
        EXPECT_EQ(pixels[3 * 64], 0xDEADBEEF);
    }
}

TEST(FrameDrawing, AWindowPaintsOnlyItsColumnsAndRows) {
    ColourTable colours;
    for (uint16_t i = 1; i <= 200; ++i)
        colours.setColour(i, 0xFF000000u | i);
    // Runs of one pixel, and runs of every length from 1 to 16 across 40 columns.
    std::vector<uint16_t> mixed;
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0, length = 1 + y; x < 40; length = length % 16 + 1)
            for (int32_t k = 0; k < length && x < 40; ++k, ++x)
                mixed.push_back(uint16_t(1 + (x - k + y) % 150));
    }
    struct Case {
        std::vector<uint16_t> codes;
        int32_t width;
        DrawWindow window;
    };
    // The windows cover a numbered frame trimmed on every side, the whole mixed frame, a trimmed
    // mixed frame, and a single column that cuts through the middle of runs.
    const Case cases[] = {
        {NumberedFrame(20, 10).codes, 20, {3, 2, 17, 7}},
        {EncodePixelCodes(mixed, 40, 10), 40, {0, 0, 40, 10}},
        {EncodePixelCodes(mixed, 40, 10), 40, {5, 1, 38, 9}},
        {EncodePixelCodes(mixed, 40, 10), 40, {17, 0, 18, 10}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> whole(64 * 64, 0);
        // Drawn unclipped onto a zeroed surface, this is the reference that the windowed drawing
        // must match inside its window.
        DrawFrame(c.codes, c.width, 10, colours, kFullScale, ShrinkPath::Plain, whole.data(), 64, 64, 0, 64);
        std::vector<uint32_t> part(64 * 64, 0xDEADBEEF);
        DrawFrame(c.codes, c.width, 10, colours, kFullScale, ShrinkPath::Plain, part.data(), 64, c.window);
        // The scan goes past the 40-wide, 10-high frame so that stray writes just beyond it are
        // caught too.
        for (int32_t y = 0; y < 12; ++y) {
            for (int32_t x = 0; x < 44; ++x) {
                const bool inside =
                    x >= c.window.x0 && x < c.window.x1 && y >= c.window.y0 && y < c.window.y1;
                ASSERT_EQ(part[size_t(y * 64 + x)], inside ? whole[size_t(y * 64 + x)] : 0xDEADBEEF)
                    << "window " << c.window.x0 << "-" << c.window.x1 << " at " << x << "," << y;
            }
        }
    }
}

} // namespace
} // namespace qm
