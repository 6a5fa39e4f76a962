/*
 * Tests DecodeTiff, which turns a TIFF in an archive entry into 8-bit samples, and the
 * image-resource calls built on it. Pictures are written by MakeTiff from a TiffFixture and served
 * through EntryFile, whose cutEntry gives a shortened entry. 8-bit grey, RGB and RGBA come back as
 * stored; other depths, palettes, separate planes and colour spaces are converted; cut, oversized
 * and memory-hungry files give no image. LoadImageResource then gives either a dithered 16-bit
 * surface in the ScreenLayoutCode layout or the raw scanlines, depending on the surface mode, and
 * DecodeImageInto fills a given surface. The TiffImage fixture puts back the global state these
 * tests change.
 */
#include "app/Runtime.h"
#include "media/Dither.h"
#include "media/ImageResource.h"
#include "media/TiffDecoder.h"
#include "support/CaseNames.h"
#include "support/MediaFixtures.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

namespace qm {
namespace {

using test::EntryFile;
using test::MakeTiff;
using test::TiffFixture;

// Every sample different from its neighbours, so that a row or tile put in the wrong place shows.
std::vector<uint8_t> patternSamples(const TiffFixture& fixture) {
    // The size is multiplied in size_t. The i / 13 term stops the pattern from repeating every 256
    // samples, as i * 7 alone would once it wraps: sample 256 is 1792 + 19, which wraps to 19, not
    // 0.
    const size_t count = size_t(fixture.width) * fixture.height * fixture.samplesPerPixel;
    std::vector<uint8_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = uint8_t(i * 7 + i / 13);
    return samples;
}

// Keeps libtiff's error messages about the damaged files of these tests off the test output, and
// restores the layout code and surface mode that a test changed.
class TiffImage : public testing::Test {
protected:
    // Passing null to libtiff's handler setters removes the handler and returns the one that was
    // in place, which is kept for TearDown; the layout code is saved because several tests set it.
    void SetUp() override {
        m_errors = TIFFSetErrorHandler(nullptr);
        m_warnings = TIFFSetWarningHandler(nullptr);
        m_layout = ScreenLayoutCode;
    }
    void TearDown() override {
        TIFFSetErrorHandler(m_errors);
        TIFFSetWarningHandler(m_warnings);
        ScreenLayoutCode = m_layout;
        // Surface mode is not saved in SetUp; it is switched back on after every test, whatever it
        // was before.
        SetSurfaceMode(true);
    }

private:
    TIFFErrorHandler m_errors = nullptr;
    TIFFErrorHandler m_warnings = nullptr;
    int32_t m_layout = 0;
};

struct StoredCase {
    const char* what;
    TiffFixture fixture;
};

class TiffStoredAsIs : public TiffImage, public testing::WithParamInterface<StoredCase> {};

// 8-bit grey, RGB and RGBA come back exactly as stored, whatever the compression and organisation.
TEST_P(TiffStoredAsIs, DecodesToTheStoredSamples) {
    const StoredCase& c = GetParam();
    std::vector<uint8_t> samples = patternSamples(c.fixture);
    EntryFile file(MakeTiff(c.fixture, samples));
    TiffDecodeResult result = DecodeTiff(file.entry());
    ASSERT_TRUE(result.image) << c.what << ": " << result.error;
    EXPECT_EQ(result.image->width, int32_t(c.fixture.width));
    EXPECT_EQ(result.image->height, int32_t(c.fixture.height));
    ASSERT_EQ(result.image->samplesPerPixel, c.fixture.samplesPerPixel);
    // Only width × height × samplesPerPixel bytes are compared, so decoded rows must be packed
    // with no padding: 37 × 21 × 3 gives 2331 bytes for RGB.
    std::vector<uint8_t> got(result.image->samples.get(), result.image->samples.get() + samples.size());
    EXPECT_EQ(got, samples) << c.what;
}

// With 37 × 21 pixels and 4 rows per strip, the last strip holds 1 row (21 = 5 × 4 + 1). Since 37
// = 2 × 16 + 5 and 21 = 16 + 5, 16-pixel tiles are partial at the right and bottom, and one
// 32-pixel tile covers the whole picture partially. A fourth sample is marked as alpha.
TiffFixture fixture(uint16_t samples, uint16_t photometric, uint16_t compression, uint32_t tile = 0) {
    TiffFixture s;
    s.width = 37;
    s.height = 21;
    s.samplesPerPixel = samples;
    s.photometric = photometric;
    s.compression = compression;
    s.rowsPerStrip = 4;
    s.tileWidth = s.tileHeight = tile;
    s.alpha = samples == 4;
    return s;
}

// The white-is-zero case belongs here, not among the converted ones, because 8-bit grey with white
// at zero keeps its stored values without inverting them.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TiffStoredAsIs,
    testing::Values(
        StoredCase{"RGB, uncompressed strips", fixture(3, PHOTOMETRIC_RGB, COMPRESSION_NONE)},
        StoredCase{"RGB, LZW strips", fixture(3, PHOTOMETRIC_RGB, COMPRESSION_LZW)},
        StoredCase{"RGB, deflate tiles", fixture(3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 16)},
        StoredCase{"RGBA, PackBits strips", fixture(4, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS)},
        StoredCase{"RGBA, LZW tiles", fixture(4, PHOTOMETRIC_RGB, COMPRESSION_LZW, 32)},
        StoredCase{"grey mask, uncompressed strips", fixture(1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE)},
        StoredCase{"grey mask, deflate tiles",
                   fixture(1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE, 16)},
        StoredCase{"grey, white is zero", fixture(1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW)}),
    test::NameFromWhat{});

struct ConvertedCase {
    const char* what;
    TiffFixture fixture;
    std::vector<uint8_t> stored;   // the file's samples
    int32_t samplesPerPixel;       // after conversion
    std::vector<uint8_t> expected; // after conversion
};

class TiffConverted : public TiffImage, public testing::WithParamInterface<ConvertedCase> {};

// Other layouts become 8-bit samples of the same picture.
TEST_P(TiffConverted, DecodesToEightBitSamples) {
    const ConvertedCase& c = GetParam();
    EntryFile file(MakeTiff(c.fixture, c.stored));
    TiffDecodeResult result = DecodeTiff(file.entry());
    ASSERT_TRUE(result.image) << c.what << ": " << result.error;
    ASSERT_EQ(result.image->samplesPerPixel, c.samplesPerPixel) << c.what;
    // The byte count uses the converted samplesPerPixel: two RGB pixels stored with six samples
    // each are compared as 2 × 4 = 8 bytes.
    std::vector<uint8_t> got(result.image->samples.get(),
                             result.image->samples.get() +
                                 size_t(c.fixture.width * c.fixture.height) * size_t(c.samplesPerPixel));
    EXPECT_EQ(got, c.expected) << c.what;
}

// One row per strip; compression keeps TiffFixture's default.
TiffFixture small(uint32_t width, uint32_t height, uint16_t samples, uint16_t bits, uint16_t photometric) {
    TiffFixture s;
    s.width = width;
    s.height = height;
    s.samplesPerPixel = samples;
    s.bitsPerSample = bits;
    s.photometric = photometric;
    s.rowsPerStrip = 1;
    return s;
}

std::vector<uint8_t> words(std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> out;
    for (uint16_t v : values)
        out.insert(out.end(), {uint8_t(v & 0xFF), uint8_t(v >> 8)}); // libtiff takes host order
    return out;
}

// The colour map holds all reds, then all greens, then all blues, `entries` 16-bit values each, so
// at 4 bits the blue of entry 2 sits at 2 × 16 + 2. Converted samples take the high byte: 0xFF00
// gives 0xFF, 0x8000 gives 0x80 and 0x1234 gives 0x12; all other entries are black.
TiffFixture palette(uint16_t bits) {
    TiffFixture s = small(3, 1, 1, bits, PHOTOMETRIC_PALETTE);
    const size_t entries = size_t(1) << bits;
    s.colourMap.assign(entries * 3, 0);
    s.colourMap[1] = 0xFF00;                         // red of entry 1
    s.colourMap[entries + 2] = 0x8000;               // green of entry 2
    s.colourMap[2 * entries + 2] = 0x1234;           // blue of entry 2
    s.colourMap[2 * entries + entries - 1] = 0xFFFF; // blue of the last entry
    return s;
}

// The samples given to MakeTiff are expected back in the same order, three per pixel, so the
// decoder has to join the separate planes back into whole pixels.
TiffFixture separatePlanes() {
    TiffFixture s = small(2, 2, 3, 8, PHOTOMETRIC_RGB);
    s.planar = PLANARCONFIG_SEPARATE;
    return s;
}

// This is 20 × 3 pixels in 16 × 16 tiles: the second tile across uses 4 of its 16 columns, and
// both tiles use only 3 rows, giving 20 × 3 × 3 = 180 samples.
TiffFixture tiled16Bit() {
    TiffFixture s = small(20, 3, 3, 16, PHOTOMETRIC_RGB);
    s.tileWidth = s.tileHeight = 16;
    return s;
}

// Low bytes are kept non-zero so that keeping the wrong byte shows: entry 1 is 1128, 0x0468, of
// which 0x04 is expected. Values past 65535 wrap in the cast.
std::vector<uint16_t> rampWords(size_t count) {
    std::vector<uint16_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = uint16_t(i * 1000 + 0x80);
    return out;
}

std::vector<uint8_t> toHostBytes(const std::vector<uint16_t>& values) {
    std::vector<uint8_t> out;
    for (uint16_t v : values)
        out.insert(out.end(), {uint8_t(v & 0xFF), uint8_t(v >> 8)});
    return out;
}

std::vector<uint8_t> highBytes(const std::vector<uint16_t>& values) {
    std::vector<uint8_t> out;
    for (uint16_t v : values)
        out.push_back(uint8_t(v >> 8));
    return out;
}

// Worked cases: 4-bit grey 0x0F, 0x50 holds 0, 15, 5, which scale by 17 to 0, 255, 85, and 2-bit
// values 0 to 3 scale by 85. In the 3 × 2 one-bit picture each row starts a new byte, so 0b101 and
// 0b010 give the two rows. The 4-bit palette bytes 0x12, 0xF0 hold indices 1, 2 and 15 (the last
// entry), giving the same colours as the 8-bit case. One-bit grey with six samples takes 12 bits,
// 101101 then 010010, and keeps the first four of each.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TiffConverted,
    testing::Values(
        ConvertedCase{"16-bit grey keeps the high byte",
                      small(3, 1, 1, 16, PHOTOMETRIC_MINISBLACK),
                      words({0x0000, 0x12FF, 0xFFFF}),
                      1,
                      {0x00, 0x12, 0xFF}},
        ConvertedCase{"16-bit RGB in tiles", tiled16Bit(), toHostBytes(rampWords(180)), 3,
                      highBytes(rampWords(180))},
        // "White is zero" keeps its stored values at every depth, as 8-bit grey does.
        ConvertedCase{"1-bit, white is zero",
                      small(10, 1, 1, 1, PHOTOMETRIC_MINISWHITE),
                      {0b10110000, 0b01000000},
                      1,
                      {255, 0, 255, 255, 0, 0, 0, 0, 0, 255}},
        ConvertedCase{"16-bit, white is zero",
                      small(3, 1, 1, 16, PHOTOMETRIC_MINISWHITE),
                      words({0x0000, 0x12FF, 0xFFFF}),
                      1,
                      {0x00, 0x12, 0xFF}},
        ConvertedCase{"1-bit, black is zero",
                      small(3, 2, 1, 1, PHOTOMETRIC_MINISBLACK),
                      {0b10100000, 0b01000000},
                      1,
                      {255, 0, 255, 0, 255, 0}},
        ConvertedCase{"4-bit grey", small(3, 1, 1, 4, PHOTOMETRIC_MINISBLACK), {0x0F, 0x50}, 1, {0, 255, 85}},
        ConvertedCase{
            "2-bit grey", small(4, 1, 1, 2, PHOTOMETRIC_MINISBLACK), {0b00011011}, 1, {0, 85, 170, 255}},
        ConvertedCase{"8-bit palette", palette(8), {1, 2, 255}, 3, {0xFF, 0, 0, 0, 0x80, 0x12, 0, 0, 0xFF}},
        ConvertedCase{"4-bit palette", palette(4), {0x12, 0xF0}, 3, {0xFF, 0, 0, 0, 0x80, 0x12, 0, 0, 0xFF}},
        // Samples past the fourth are no colour: they are left out, at every depth.
        ConvertedCase{"RGB with three extra samples keeps four",
                      small(2, 1, 6, 8, PHOTOMETRIC_RGB),
                      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                      4,
                      {1, 2, 3, 4, 7, 8, 9, 10}},
        ConvertedCase{"1-bit grey with five extra samples keeps four",
                      small(2, 1, 6, 1, PHOTOMETRIC_MINISBLACK),
                      {0b10110101, 0b00100000},
                      4,
                      {255, 0, 255, 255, 0, 255, 0, 0}},
        ConvertedCase{"separate planes",
                      separatePlanes(),
                      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                      3,
                      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}),
    test::NameFromWhat{});

// Every entry here is at most 255. Taken by its high byte the map would be all black, but the
// values come through as they are: index 0 gives (0, 0, 17) and index 1 gives (200, 0, 0).
TEST_F(TiffImage, OldEightBitColourMapsAreTakenAsTheyAre) {
    TiffFixture s = small(2, 1, 1, 8, PHOTOMETRIC_PALETTE);
    s.colourMap.assign(256 * 3, 0);
    s.colourMap[1] = 200;      // red of entry 1
    s.colourMap[512 + 0] = 17; // blue of entry 0
    EntryFile file(MakeTiff(s, {0, 1}));
    TiffDecodeResult result = DecodeTiff(file.entry());
    ASSERT_TRUE(result.image) << result.error;
    EXPECT_EQ(std::vector<uint8_t>(result.image->samples.get(), result.image->samples.get() + 6),
              (std::vector<uint8_t>{0, 0, 17, 200, 0, 0}));
}

// JPEG is lossy: the picture comes back close to what was written, as RGB.
TEST_F(TiffImage, JpegPicturesAreReadAsRgbInStripsAndTiles) {
    // A tile size of 0 means strips. At 48 × 32 the picture fills two strips of 16 rows or 3 × 2
    // tiles of 16. Red rises by 5 per column and green by 7 per row, and 12 is the largest
    // difference allowed for any sample.
    for (uint32_t tile : {0u, 16u}) {
        for (bool ycbcr : {true, false}) {
            TiffFixture s = fixture(3, PHOTOMETRIC_RGB, COMPRESSION_JPEG, tile);
            s.width = 48; // whole tiles: the test's writer pads partial ones with black, which rings
            s.height = 32;
            s.rowsPerStrip = 16;
            s.jpegYCbCr = ycbcr;
            std::vector<uint8_t> samples;
            for (uint32_t y = 0; y < s.height; ++y)
                for (uint32_t x = 0; x < s.width; ++x)
                    samples.insert(samples.end(), {uint8_t(x * 5), uint8_t(y * 7), uint8_t(128)});
            EntryFile file(MakeTiff(s, samples));
            TiffDecodeResult result = DecodeTiff(file.entry());
            ASSERT_TRUE(result.image) << "tile " << tile << " ycbcr " << ycbcr << ": " << result.error;
            ASSERT_EQ(result.image->samplesPerPixel, 3);
            int worst = 0;
            for (size_t i = 0; i < samples.size(); ++i)
                worst = std::max(worst, std::abs(int(result.image->samples[i]) - int(samples[i])));
            EXPECT_LE(worst, 12) << "tile " << tile << " ycbcr " << ycbcr;
        }
    }
}

TEST_F(TiffImage, OtherColourSpacesGoThroughTheRgbaReader) {
    // The first pixel has no ink and comes back white; the second has full cyan and yellow, giving
    // (0, 255, 0). No fourth sample is kept.
    TiffFixture s = small(2, 1, 4, 8, PHOTOMETRIC_SEPARATED); // CMYK
    EntryFile file(MakeTiff(s, {0, 0, 0, 0, 255, 0, 255, 0}));
    TiffDecodeResult result = DecodeTiff(file.entry());
    ASSERT_TRUE(result.image) << result.error;
    ASSERT_EQ(result.image->samplesPerPixel, 3);
    EXPECT_EQ(std::vector<uint8_t>(result.image->samples.get(), result.image->samples.get() + 6),
              (std::vector<uint8_t>{255, 255, 255, 0, 255, 0}));
}

// The decoder reads through the entry only: cut anywhere, the file gives no picture and no crash,
// and the bytes around the entry are never taken for the picture's.
TEST_F(TiffImage, CutFilesGiveNothing) {
    std::vector<TiffFixture> fixtures = {fixture(3, PHOTOMETRIC_RGB, COMPRESSION_LZW),
                                         fixture(4, PHOTOMETRIC_RGB, COMPRESSION_NONE, 16),
                                         fixture(3, PHOTOMETRIC_RGB, COMPRESSION_JPEG, 16)};
    // Layout 16 makes LoadImageResource build a surface, so the cut files go through that path as
    // well.
    ScreenLayoutCode = 16;
    for (const TiffFixture& s : fixtures) {
        std::vector<uint8_t> bytes = MakeTiff(s, patternSamples(s));
        EntryFile file(bytes);
        // There are about 97 cut sizes per file: the step is 1 + size / 97, so a 3000-byte file is
        // cut every 31 bytes starting from 0, and never at its full length.
        for (int64_t size = 0; size < int64_t(bytes.size()); size += 1 + int64_t(bytes.size()) / 97) {
            ArchiveEntry cut = file.cutEntry(size);
            EXPECT_FALSE(DecodeTiff(cut).image) << "cut at " << size << " of " << bytes.size();
            EXPECT_EQ(LoadImageResource(cut), nullptr);
        }
    }
}

// A few kilobytes whose strips all share one compressed strip can claim any size: the size tags alone
// decide, before any strip is read, and a picture at the bounds still decodes.
TEST_F(TiffImage, PicturesBeyondTheSizeBoundsAreRefusedFromTheirTags) {
    struct SizeCase {
        uint32_t width;
        uint32_t height;
        const char* refusal; // null: decodes
    };
    // The cases set the bounds: each side at most 16384 and at most 16777216 pixels in all. 4096 ×
    // 4096 and 16384 × 1024 reach that total exactly, while 4096 × 4097 goes over it by 4096.
    const SizeCase cases[] = {
        {16384, 16384, "the picture is 16384 x 16384 pixels, larger than a picture may be"},
        {16385, 1, "the picture is 16385 x 1 pixels"},
        {1, 16385, "the picture is 1 x 16385 pixels"},
        {4096, 4097, "the picture is 4096 x 4097 pixels"},
        {4096, 4096, nullptr},
        {16384, 1024, nullptr},
    };
    for (const SizeCase& c : cases) {
        std::vector<uint8_t> bytes = test::MakeSharedStripTiff(c.width, c.height);
        // Even at 16384 × 16384 the file stays under 20000 bytes, so the refusal cannot come from
        // the file's size.
        EXPECT_LT(bytes.size(), 20000u);
        EntryFile file(bytes);
        TiffDecodeResult result = DecodeTiff(file.entry());
        if (c.refusal) {
            EXPECT_FALSE(result.image) << c.width << " x " << c.height;
            EXPECT_NE(result.error.find(c.refusal), std::string::npos) << result.error;
            continue;
        }
        ASSERT_TRUE(result.image) << result.error;
        EXPECT_EQ(result.image->width, int32_t(c.width));
        EXPECT_EQ(result.image->height, int32_t(c.height));
    }
}

// Within the size bounds, a layout whose decoding would need more memory than a picture may take is
// refused before decoding: 4096 x 4096 pixels of 8 samples of 16 bits hold 256 MiB as stored, and
// the four samples a pixel keeps take 64 MiB more.
TEST_F(TiffImage, LayoutsThatNeedTooMuchMemoryAreRefusedBeforeDecoding) {
    EntryFile file(test::MakeSharedStripTiff(4096, 4096, 8, 16));
    TiffDecodeResult result = DecodeTiff(file.entry());
    EXPECT_FALSE(result.image);
    EXPECT_EQ(result.error,
              "decoding the picture would take 320 MiB, more than the 256 MiB a picture may take");
}

// Layout 16 gives RGB565 and layout 15 gives RGB555. The expected pixels come from
// DitherToScreenLayout on the same RGBA samples, packed at 37 × 2 bytes a row, while the surface's
// rows step by its pitch, so rows are compared one at a time.
TEST_F(TiffImage, SurfaceModeOnGivesADitheredSurfaceInTheScreenLayout) {
    TiffFixture s = fixture(4, PHOTOMETRIC_RGB, COMPRESSION_LZW);
    std::vector<uint8_t> samples = patternSamples(s);
    EntryFile file(MakeTiff(s, samples));
    for (int32_t layout : {15, 16}) {
        ScreenLayoutCode = layout;
        ImageResource* image = LoadImageResource(file.entry());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->kind, ImageKind::Surface);
        EXPECT_EQ(image->width, 37);
        EXPECT_EQ(image->height, 21);
        ASSERT_TRUE(image->surface);
        EXPECT_EQ(image->surface->format->format,
                  layout == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555);

        std::vector<uint16_t> expected(37 * 21);
        SampleRows rows{samples.data(), 37, 21, 4, 37 * 4};
        DitherToScreenLayout(rows, layout, reinterpret_cast<uint8_t*>(expected.data()), 37 * 2);
        for (int y = 0; y < 21; ++y) {
            const auto* row = reinterpret_cast<const uint16_t*>(
                static_cast<const uint8_t*>(image->surface->pixels) + y * image->surface->pitch);
            ASSERT_EQ(std::vector<uint16_t>(row, row + 37),
                      std::vector<uint16_t>(expected.begin() + y * 37, expected.begin() + (y + 1) * 37))
                << "layout " << layout << " row " << y;
        }
        ReleaseImageResource(image);
    }
}

TEST_F(TiffImage, GreyPicturesOnASurfaceHaveEqualChannels) {
    TiffFixture s = small(4, 1, 1, 8, PHOTOMETRIC_MINISBLACK);
    EntryFile file(MakeTiff(s, {0, 181, 100, 255}));
    ScreenLayoutCode = 15;
    ImageResource* image = LoadImageResource(file.entry());
    ASSERT_NE(image, nullptr);
    const auto* pixels = static_cast<const uint16_t*>(image->surface->pixels);
    // In layout 15 each channel takes five bits, and all three are equal for grey: 181 gives 22 in
    // each (0x5AD6), 100 gives 12 (0x318C), and 255 gives 0x7FFF.
    EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + 4),
              (std::vector<uint16_t>{0x0000, 0x5AD6, 0x318C, 0x7FFF}));
    ReleaseImageResource(image);
}

// The first sample is the grey, the first extra sample the alpha when the file says it is one; other
// extra samples are no colour.
TEST_F(TiffImage, GreyWithExtraSamplesIsGreyAndAlpha) {
    struct Case {
        const char* what;
        std::vector<uint16_t> extras;
        std::vector<uint16_t> pixels; // layout 15
    };
    // Per pixel: grey, then the extra samples (only the first two are written for two extras).
    const std::vector<uint8_t> stored = {0, 255, 7, 100, 253, 7, 255, 254, 7, 40, 0, 7};
    // With no alpha the grey shows alone, 100 as 0x318C and 40 as 0x14A5. With alpha, unassociated
    // or premultiplied, grey 100 at alpha 253 and grey 40 at alpha 0 both give 0x5AD6, the value
    // grey 181 gives.
    const Case cases[] = {
        {"grey and alpha", {EXTRASAMPLE_UNASSALPHA}, {0x0000, 0x5AD6, 0x7FFF, 0x5AD6}},
        {"grey, premultiplied alpha and another",
         {EXTRASAMPLE_ASSOCALPHA, EXTRASAMPLE_UNSPECIFIED},
         {0x0000, 0x5AD6, 0x7FFF, 0x5AD6}},
        {"grey and an extra that is no alpha", {EXTRASAMPLE_UNSPECIFIED}, {0x0000, 0x318C, 0x7FFF, 0x14A5}},
    };
    ScreenLayoutCode = 15;
    for (const Case& c : cases) {
        TiffFixture s = small(4, 1, uint16_t(1 + c.extras.size()), 8, PHOTOMETRIC_MINISBLACK);
        s.extraSamples = c.extras;
        std::vector<uint8_t> samples;
        // Each pixel takes the first samplesPerPixel of its three stored bytes, so with one extra
        // sample the extras are 255, 253, 254 and 0, and with two extras the 7s are included too.
        for (size_t p = 0; p < 4; ++p)
            samples.insert(samples.end(), stored.begin() + std::ptrdiff_t(p * 3),
                           stored.begin() + std::ptrdiff_t(p * 3 + s.samplesPerPixel));
        EntryFile file(MakeTiff(s, samples));
        ImageResource* image = LoadImageResource(file.entry());
        ASSERT_NE(image, nullptr) << c.what;
        const auto* pixels = static_cast<const uint16_t*>(image->surface->pixels);
        EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + 4), c.pixels) << c.what;
        ReleaseImageResource(image);
    }
}

TEST_F(TiffImage, SurfaceModeOffKeepsTheRawScanlines) {
    TiffFixture s = fixture(1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW);
    std::vector<uint8_t> samples = patternSamples(s);
    EntryFile file(MakeTiff(s, samples));
    // With the mode off, LoadImageResource keeps the decoded grey bytes as raw scanlines and
    // builds no surface.
    SetSurfaceMode(false);
    ImageResource* image = LoadImageResource(file.entry());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->kind, ImageKind::Raw);
    EXPECT_FALSE(image->surface);
    EXPECT_EQ(image->bytesPerPixel, 1);
    EXPECT_EQ(std::vector<uint8_t>(image->raw.get(), image->raw.get() + samples.size()), samples);
    ReleaseImageResource(image);
}

TEST_F(TiffImage, SurfaceModeOffKeepsThePaletteIndicesOneByteAPixel) {
    // Indices are what a walk mask stores; the colour map says nothing about them. Narrow indices keep
    // their values (not scaled like grey).
    struct Case {
        uint16_t bits;
        std::vector<uint8_t> packed;
        std::vector<uint8_t> indices;
    };
    SetSurfaceMode(false);
    // The 4-bit bytes 0x12 and 0xF0 hold indices 1, 2 and 15, which come back as 1, 2 and 15; grey
    // of that depth would have become 17, 34 and 255.
    for (const Case& c : {Case{8, {1, 2, 255}, {1, 2, 255}}, Case{4, {0x12, 0xF0}, {1, 2, 15}}}) {
        EntryFile file(MakeTiff(palette(c.bits), c.packed));
        ImageResource* image = LoadImageResource(file.entry());
        ASSERT_NE(image, nullptr) << c.bits;
        EXPECT_EQ(image->bytesPerPixel, 1) << c.bits;
        EXPECT_EQ(std::vector<uint8_t>(image->raw.get(), image->raw.get() + 3), c.indices) << c.bits;
        ReleaseImageResource(image);
    }
}

TEST_F(TiffImage, OtherLayoutCodesLeaveTheSurfaceAsCreated) {
    TiffFixture s = small(2, 2, 3, 8, PHOTOMETRIC_RGB);
    EntryFile file(MakeTiff(s, std::vector<uint8_t>(12, 200)));
    // At layout 32 the surface is 32 bits deep, and its first pixel stays 0 even though every
    // sample is 200, so no pixels are written.
    ScreenLayoutCode = 32;
    ImageResource* image = LoadImageResource(file.entry());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->kind, ImageKind::Surface);
    EXPECT_EQ(image->surface->format->BitsPerPixel, 32);
    EXPECT_EQ(static_cast<const uint32_t*>(image->surface->pixels)[0], 0u);
    ReleaseImageResource(image);
}

TEST_F(TiffImage, DecodeIntoFillsAMatchingSurfaceOnly) {
    TiffFixture s = fixture(3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE);
    std::vector<uint8_t> samples = patternSamples(s);
    EntryFile file(MakeTiff(s, samples));
    ScreenLayoutCode = 16;
    SetSurfaceMode(false); // DecodeInto converts whatever the mode

    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 37, 21, 16, SDL_PIXELFORMAT_RGB565));
    ASSERT_TRUE(DecodeImageInto(file.entry(), surface.get()));
    std::vector<uint16_t> expected(37 * 21);
    SampleRows rows{samples.data(), 37, 21, 3, 37 * 3};
    DitherToScreenLayout(rows, 16, reinterpret_cast<uint8_t*>(expected.data()), 37 * 2);
    // Row 20 is the last of 21, and its pixels must match the last 37 expected ones.
    const auto* last =
        reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(surface->pixels) + 20 * surface->pitch);
    EXPECT_EQ(std::vector<uint16_t>(last, last + 37),
              std::vector<uint16_t>(expected.end() - 37, expected.end()));

    // A width one short makes DecodeImageInto return false and leaves the fill value 0x1234 in
    // place; a 100-byte cut entry also fails.
    SurfacePtr wrongSize(SDL_CreateRGBSurfaceWithFormat(0, 36, 21, 16, SDL_PIXELFORMAT_RGB565));
    SDL_FillRect(wrongSize.get(), nullptr, 0x1234);
    EXPECT_FALSE(DecodeImageInto(file.entry(), wrongSize.get()));
    EXPECT_EQ(static_cast<const uint16_t*>(wrongSize->pixels)[0], 0x1234);
    EXPECT_FALSE(DecodeImageInto(file.cutEntry(100), surface.get()));
}

} // namespace
} // namespace qm
