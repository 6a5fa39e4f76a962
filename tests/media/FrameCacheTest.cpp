/*
 * Tests how 16-bit pixel codes are checked, encoded and expanded into 32-bit pixels, and how
 * FrameCache decompresses frames from a MultStream and keeps them. Each code is a run: the top
 * four bits hold the length minus one and the low twelve bits a colour index, which IndexColours
 * turns into a pixel. The cache tests build a Mult file in memory with MakeMult, open it through
 * EntryFile and MultStream, and look frames up by FrameRef. They check that the cache decompresses
 * a frame once, evicts only what a wrap overwrites, and refuses faulty frames without taking room.
 */
#include "media/FrameCache.h"

#include "media/FrameCodes.h"
#include "media/MultStream.h"
#include "support/MediaFixtures.h"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace qm {
namespace {

using test::EntryFile;
using test::IndexColours;
using test::MakeMult;
using test::PictureCodes;

std::vector<uint32_t> expand(std::span<const uint16_t> codes, int32_t width, int32_t height) {
    // Every pixel starts as 0xDEADBEEF, so a pixel the codes never paint shows up in the
    // comparison; the row stride passed below equals the width.
    std::vector<uint32_t> pixels(size_t(width * height), 0xDEADBEEF);
    EXPECT_EQ(ExpandPixelCodes(codes, IndexColours(), width, height, pixels.data(), width), FrameFault::None);
    return pixels;
}

TEST(FrameCodes, ARunUnitPaintsUpToSixteenPixelsOfItsColour) {
    // Runs of 16, 1, 3 and 2 pixels give 22 pixels in one row. Index 0xFFF expands to 0, and index
    // 5 expands to 0xFF000005.
    std::vector<uint16_t> codes{0xF005, 0x0001, 0x2FFF, 0x1002};
    std::vector<uint32_t> expected(16, 0xFF000005u);
    expected.insert(expected.end(), {0xFF000001u, 0, 0, 0, 0xFF000002u, 0xFF000002u});
    EXPECT_EQ(expand(codes, 22, 1), expected);
    EXPECT_EQ(MakePixelCode(5, 16), 0xF005);
    // Encoding 18 pixels of index 5 gives one full 16-pixel run, 0xF005, then a 2-pixel run,
    // 0x1005.
    EXPECT_EQ(EncodePixelCodes(std::vector<uint16_t>(18, 5), 18, 1), (std::vector<uint16_t>{0xF005, 0x1005}));
}

TEST(FrameCodes, CodesThatDoNotPaintTheFrameExactlyAreFaults) {
    struct Case {
        std::vector<uint16_t> codes;
        int32_t width, height;
        FrameFault fault;
    } cases[] = {
        {{0xF005}, 16, 1, FrameFault::None},
        {{0x3001, 0x3002}, 4, 2, FrameFault::None},
        {{0xF005}, 10, 1, FrameFault::RunCrossesRow},
        {{0x3001, 0x1002, 0x1003}, 5, 1, FrameFault::RunCrossesRow}, // 4 + 2 across a 5-wide row
        {{0x3001}, 4, 2, FrameFault::MissingRows},
        {{}, 1, 1, FrameFault::MissingRows},
        {{0x3001, 0x0001}, 4, 1, FrameFault::TrailingCodes},
        {{0x0001}, -1, 1, FrameFault::NegativeSize},
    };
    for (const Case& c : cases) {
        // SIZE_MAX shows a call that never wrote the count of codes that paint the rows.
        size_t rowCodes = SIZE_MAX;
        EXPECT_EQ(CheckPixelCodes(c.codes, c.width, c.height, &rowCodes), c.fault)
            << DescribeFrameFault(c.fault);
        if (c.fault == FrameFault::None || c.fault == FrameFault::TrailingCodes) {
            // For TrailingCodes only the first code paints the single 4-pixel row, so the count is
            // 1 rather than the 2 codes given.
            EXPECT_EQ(rowCodes, c.fault == FrameFault::None ? c.codes.size() : 1u)
                << "codes that paint the rows";
        }
        // The width is clamped at 0 so that a negative width still sizes a valid buffer, and 16
        // spare pixels are added.
        std::vector<uint32_t> pixels(size_t(std::max(c.width, 0) * c.height + 16));
        // Expansion must report the same fault that the check found for each case.
        EXPECT_EQ(ExpandPixelCodes(c.codes, IndexColours(), c.width, c.height, pixels.data(), c.width),
                  c.fault)
            << DescribeFrameFault(c.fault);
    }
}

TEST(FrameCodes, PicturesSurviveEncodingAndExpansion) {
    // Runs of every length, near and far from the rows' ends, in frames narrower and wider than a
    // run.
    std::mt19937 random(11);
    for (int round = 0; round < 30; ++round) {
        // Frames range from 1 to 90 pixels wide, so rows can be narrower or wider than a 16-pixel
        // run.
        const int32_t width = 1 + int32_t(random() % 90), height = 1 + int32_t(random() % 6);
        std::vector<uint16_t> indices(size_t(width * height));
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = (i > 0 && random() % 4 != 0) ? indices[i - 1] : uint16_t(random() % 4096);
        std::vector<uint16_t> codes = EncodePixelCodes(indices, width, height);
        ASSERT_EQ(CheckPixelCodes(codes, width, height), FrameFault::None);
        std::vector<uint32_t> expected(indices.size());
        for (size_t i = 0; i < indices.size(); ++i)
            expected[i] = IndexColours().colour(indices[i]);
        ASSERT_EQ(expand(codes, width, height), expected) << width << "x" << height;
    }
}

// A chunk of frames whose codes take known room in the cache: frame i has `units[i]` single-pixel runs
// on one row.
struct SizedFrames {
    // Frame i is one row, `units[i]` pixels wide, and each code paints one pixel, so it takes 2 ×
    // `units[i]` bytes of cache room.
    explicit SizedFrames(const std::vector<int32_t>& units) {
        MultChunkSource chunk;
        for (int32_t count : units) {
            std::vector<uint16_t> codes(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i)
                codes[size_t(i)] = uint16_t(i % 4000);
            chunk.push_back(PictureCodes("f", "", count, 1, codes));
        }
        mult = MakeMult(IndexColours(), {chunk});
        file = std::make_unique<EntryFile>(mult.bytes);
        stream = std::make_unique<MultStream>(file->entry());
    }
    // Chunk 1 is the single chunk built by the constructor.
    FrameRef frame(int32_t index) { return stream->frame(1, index); }

    MultWriteResult mult;
    std::unique_ptr<EntryFile> file;
    std::unique_ptr<MultStream> stream;
};

TEST(FrameCache, DecompressesOnceAndHandsOutTheCodes) {
    MultWriteResult mult = MakeMult(IndexColours(), {{PictureCodes("run", "", 16, 2, {0xF005, 0xF006})}});
    EntryFile file(mult.bytes);
    MultStream stream(file.entry());
    FrameCache cache;
    FrameRef frame = stream.frame(1, 0);
    std::span<const uint16_t> codes = cache.lookup(frame);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], 0xF005);
    // Two codes of 2 bytes each move the fill position to 4.
    EXPECT_EQ(cache.fillPosition(), 4u);
    // The second lookup returns the same memory and leaves the fill position alone, so the frame
    // was not decompressed again.
    EXPECT_EQ(cache.lookup(frame).data(), codes.data());
    EXPECT_EQ(cache.fillPosition(), 4u);
    std::vector<uint32_t> pixels = expand(codes, 16, 2);
    EXPECT_EQ(pixels.front(), 0xFF000005u);
    EXPECT_EQ(pixels.back(), 0xFF000006u);
}

TEST(FrameCache, AWrapEvictsOnlyTheFramesItOverwrites) {
    // Frames of 400,000 / 400,000 / 300,000 / 150,000 / 150,000 bytes.
    SizedFrames frames({200000, 200000, 150000, 75000, 75000});
    FrameCache cache;
    ASSERT_FALSE(cache.lookup(frames.frame(0)).empty()); // 0 .. 400,000
    ASSERT_FALSE(cache.lookup(frames.frame(1)).empty()); // 400,000 .. 800,000
    EXPECT_EQ(cache.fillPosition(), 800000u);

    // 300,000 bytes do not fit the 200,000 left: the frame goes at the start, over frame 0 only.
    std::span<const uint16_t> third = cache.lookup(frames.frame(2));
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(cache.fillPosition(), 300000u);
    EXPECT_FALSE(cache.holds(frames.frame(0)));
    EXPECT_TRUE(cache.holds(frames.frame(1)));
    EXPECT_TRUE(cache.holds(frames.frame(2)));

    // 300,000 .. 450,000 overwrites the start of frame 1 (at 400,000): frame 1 goes too.
    ASSERT_FALSE(cache.lookup(frames.frame(3)).empty());
    EXPECT_FALSE(cache.holds(frames.frame(1)));
    EXPECT_TRUE(cache.holds(frames.frame(2)));
    EXPECT_TRUE(cache.holds(frames.frame(3)));
    // Only frames 2 and 3 remain, at 0 .. 300,000 and 300,000 .. 450,000.
    EXPECT_EQ(cache.frameCount(), 2u);

    // Frame 0 comes back decompressed again, at 450,000.
    std::span<const uint16_t> again = cache.lookup(frames.frame(0));
    ASSERT_EQ(again.size(), 200000u);
    EXPECT_EQ(again[3999], 3999);
    // 450,000 + 400,000 = 850,000 still fits before the end, so no wrap happens and frames 2 and 3
    // survive.
    EXPECT_EQ(cache.fillPosition(), 850000u);
    EXPECT_TRUE(cache.holds(frames.frame(2)));
    EXPECT_TRUE(cache.holds(frames.frame(3)));
}

TEST(FrameCache, FramesOfAnUnloadedChunkAreNeverHandedOutAgain) {
    MultWriteResult mult = MakeMult(IndexColours(), {{PictureCodes("a", "", 1, 1, {0x0007})}});
    EntryFile file(mult.bytes);
    auto stream = std::make_unique<MultStream>(file.entry());
    FrameCache cache;
    FrameRef before = stream->frame(1, 0);
    ASSERT_EQ(cache.lookup(before)[0], 0x0007);

    // The chunk is unloaded and the file now holds other pixels at the same place: a reload (wherever
    // it lands in memory) is a new frame, and the old reference finds nothing.
    stream->unload();
    // Unloading the chunk clears the record that the old reference points to.
    EXPECT_EQ(before.record(), nullptr);
    EXPECT_TRUE(cache.lookup(before).empty());
    MultWriteResult other = MakeMult(IndexColours(), {{PictureCodes("a", "", 1, 1, {0x0009})}});
    ASSERT_EQ(other.bytes.size(), mult.bytes.size());
    // The replacement has the same size, so the reload reads the new pixel code from the same
    // place in the file.
    file.patch(0, other.bytes.data(), other.bytes.size());
    FrameRef after = stream->frame(1, 0);
    // The reloaded frame gets a new reference, so it cannot match what the cache holds for the old
    // one.
    EXPECT_FALSE(after == before);
    EXPECT_EQ(cache.lookup(after)[0], 0x0009);

    // Released with its stream, the same.
    stream.reset();
    // Destroying the stream clears its frames' records in the same way as unloading it.
    EXPECT_EQ(after.record(), nullptr);
    EXPECT_TRUE(cache.lookup(after).empty());
}

TEST(FrameCache, RejectedFramesGiveNothingAndSpareTheOthers) {
    std::vector<uint16_t> huge(501000); // 1,002,000 bytes of codes: more than the whole cache
    for (size_t i = 0; i < huge.size(); ++i)
        huge[i] = uint16_t(i % 2);
    MultRecordSource damaged = PictureCodes("damaged", "", 4, 1, {0x3001});
    MultWriteResult mult = MakeMult(IndexColours(), {{
                                                        PictureCodes("good", "", 16, 1, {0xF005}),
                                                        PictureCodes("crossing", "", 10, 1, {0xF005}),
                                                        PictureCodes("short", "", 4, 2, {0x3001}),
                                                        PictureCodes("trailing", "", 4, 1, {0x3001, 0x0001}),
                                                        damaged,
                                                        PictureCodes("huge", "", 1000, 501, huge),
                                                        PictureCodes("negative", "", -4, 1, {0x3001}),
                                                        PictureCodes("empty", "", 0, 0, {}),
                                                    }});
    // Spoil the zlib stream of "damaged" (record 4) after its first two bytes.
    std::vector<uint8_t> bytes = mult.bytes;
    // Here the record's zlib stream begins 64 bytes past the record's offset. Bytes 2 to 7 are
    // flipped, leaving the two-byte zlib header intact, so inflation fails inside the data.
    const size_t stream = mult.recordOffsets[0][4] + 64;
    for (size_t i = 2; i < 8; ++i)
        bytes[stream + i] ^= 0x5A;
    EntryFile file(bytes);
    MultStream multStream(file.entry());
    FrameCache cache;
    ASSERT_FALSE(cache.lookup(multStream.frame(1, 0)).empty());
    // This fill position, taken after the one good frame, must hold through every rejected case
    // below.
    const size_t fill = cache.fillPosition();

    struct Case {
        int32_t record;
        FrameFault fault;
    } cases[] = {{1, FrameFault::RunCrossesRow},
                 {2, FrameFault::MissingRows},
                 {4, FrameFault::DamagedStream},
                 {6, FrameFault::NegativeSize}};
    for (const Case& c : cases) {
        EXPECT_TRUE(cache.lookup(multStream.frame(1, c.record)).empty()) << c.record;
        EXPECT_EQ(cache.lastFault(), c.fault) << c.record;
        // A frame that fails where it was put takes no room and leaves the frame before it alone.
        EXPECT_EQ(cache.fillPosition(), fill) << c.record;
        EXPECT_TRUE(cache.holds(multStream.frame(1, 0))) << c.record;
        EXPECT_TRUE(cache.lookup(multStream.frame(1, c.record)).empty()) << c.record; // remembered
    }

    // Codes after the last row are dropped: the frame draws its row and takes room for it alone.
    std::span<const uint16_t> trailing = cache.lookup(multStream.frame(1, 3));
    EXPECT_EQ(std::vector<uint16_t>(trailing.begin(), trailing.end()), std::vector<uint16_t>{0x3001});
    EXPECT_EQ(cache.lastFault(), FrameFault::None);
    // Only the kept code is stored: one code of 2 bytes.
    EXPECT_EQ(cache.fillPosition(), fill + 2);
    // 0xFFFF is set beforehand to show that DecodeAlone replaces what the vector held.
    std::vector<uint16_t> alone{0xFFFF};
    // DecodeAlone decodes a record without the cache. It reports the trailing codes and still
    // returns only the codes that paint the row.
    EXPECT_EQ(FrameCache::DecodeAlone(*multStream.record(1, 3), alone), FrameFault::TrailingCodes);
    EXPECT_EQ(alone, std::vector<uint16_t>{0x3001});

    // A frame larger than the cache wipes it (the wrap overwrote everything) and is refused.
    EXPECT_TRUE(cache.lookup(multStream.frame(1, 5)).empty());
    // 501,000 codes need 1,002,000 bytes, which is more than the whole cache.
    EXPECT_EQ(cache.lastFault(), FrameFault::LargerThanCache);
    EXPECT_EQ(cache.frameCount(), 0u);
    // Frame 0 was wiped with the rest but decodes again on lookup.
    EXPECT_FALSE(cache.lookup(multStream.frame(1, 0)).empty());

    // Nothing to draw is not a fault.
    EXPECT_TRUE(cache.lookup(multStream.frame(1, 7)).empty());
    // A default FrameRef has no record and gives an empty lookup.
    EXPECT_TRUE(cache.lookup(FrameRef{}).empty());

    // Clearing drops every frame and moves the fill position back to the start.
    cache.clear();
    EXPECT_EQ(cache.frameCount(), 0u);
    EXPECT_EQ(cache.fillPosition(), 0u);
}

} // namespace
} // namespace qm
