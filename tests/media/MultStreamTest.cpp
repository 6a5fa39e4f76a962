/*
 * Tests MultStream, a reader over an archive entry holding a 16384-byte header followed by
 * numbered chunks of frame records, read lazily. The header is loaded on first use. Chunks are
 * read in order, because the offset of a chunk becomes known only once the one before it has been
 * read. Records, placement values, frames and the colour table are handed out as pointers into
 * loaded data. An alias record is followed to the record it names, up to a depth limit. Damage is
 * reported as a MultFault through find, and records that don't depend on the damaged part stay
 * reachable.
 */
#include "media/MultStream.h"

#include "support/CaseNames.h"
#include "support/MediaFixtures.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Alias;
using test::EntryFile;
using test::IndexColours;
using test::MakeMult;
using test::NoPicture;
using test::Picture;

// Offsets from the stream include this prefix, so the tests can check that positions are reported
// relative to the start of the whole file rather than the entry.
constexpr int64_t kBefore = 1000; // bytes of the archive before the entry

// Three frames: a body with an alias of the third frame's hat, a frame with nothing drawn, and the hat.
MultWriteResult threeFrames() {
    // Each inner list is one chunk. The hat alias in chunk 1 names record 0 of chunk 3, which
    // makes the lookup cross chunks.
    return MakeMult(IndexColours(), {
                                        {Picture("body", "5", 2, 2, {1, 2, 3, 4}, 1.5f, -2.0f),
                                         Alias("hat", "7", 3, 0, 9.0f, 10.0f)},
                                        {NoPicture("empty", "", 3.0f, 4.0f)},
                                        {Picture("hat", "12", 3, 1, {7, 7, 4095}, 5.0f, 6.0f)},
                                    });
}

TEST(MultStream, ReadsNothingUntilAskedAndThenOnlyWhatIsNeeded) {
    MultWriteResult mult = threeFrames();
    EntryFile file(mult.bytes, kBefore);
    MultStream stream(file.entry());
    EXPECT_FALSE(stream.isHeaderLoaded());

    EXPECT_EQ(stream.chunkCount(), 3);
    EXPECT_TRUE(stream.isHeaderLoaded());
    EXPECT_FALSE(stream.isChunkLoaded(1));
    // The first chunk begins right after the 16384-byte header.
    EXPECT_EQ(stream.chunkOffset(1), kBefore + 16384);
    EXPECT_EQ(stream.chunkOffset(2), 0); // not known before chunk 1 is read

    // Chunk 2 has to be read to count its records, and finding it requires reading chunk 1 first.
    // Reading chunk 2 also gives the offset of chunk 3.
    EXPECT_EQ(stream.recordCount(2), 1); // reads chunks 1 and 2, in order, and keeps them
    EXPECT_TRUE(stream.isChunkLoaded(1));
    EXPECT_TRUE(stream.isChunkLoaded(2));
    EXPECT_FALSE(stream.isChunkLoaded(3));
    EXPECT_EQ(stream.chunkOffset(2), kBefore + int64_t(mult.chunkOffsets[1]));
    EXPECT_EQ(stream.chunkOffset(3), kBefore + int64_t(mult.chunkOffsets[2]));

    const ColourTable* colours = stream.colourTable();
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->colour(7), 0xFF000007u);
    // Indices stored in the table come back as opaque colours carrying the index in the low bits,
    // for example 4094 as 0xFF000FFE.
    EXPECT_EQ(colours->colour(4094), 0xFF000FFEu);
    EXPECT_EQ(colours->colour(ColourTable::kTransparentIndex), 0u); // past the stored table
}

TEST(MultStream, RecordsGiveTheirFieldsAndAliasesLeadToTheRealRecord) {
    MultWriteResult mult = threeFrames();
    EntryFile file(mult.bytes);
    MultStream stream(file.entry());

    const FrameRecord* body = stream.record(1, 0);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->name(), "body");
    EXPECT_EQ(body->number(), 5);
    EXPECT_EQ(body->width(), 2);
    EXPECT_EQ(body->height(), 2);

    // The alias in chunk 1 leads into chunk 3, which is then read too.
    const FrameRecord* hat = stream.record(1, 1);
    ASSERT_NE(hat, nullptr);
    EXPECT_TRUE(stream.isChunkLoaded(3));
    // Both lookups return the same pointer, so an alias resolves to the stored record and not to a
    // copy.
    EXPECT_EQ(hat, stream.record(3, 0));
    EXPECT_EQ(hat->name(), "hat");
    EXPECT_EQ(hat->numberText(), "12");
    EXPECT_EQ(hat->number(), 12);

    // Placement values are the record's own, an alias's included.
    ASSERT_NE(stream.placementValues(1, 1), nullptr);
    EXPECT_EQ(stream.placementValues(1, 1)->x(), 9.0f);
    EXPECT_EQ(stream.placementValues(1, 1)->y(), 10.0f);
    EXPECT_EQ(stream.placementValues(3, 0)->x(), 5.0f);
    EXPECT_EQ(stream.placementValues(1, 0)->y(), -2.0f);

    EXPECT_EQ(stream.record(2, 0)->width(), 0);
    EXPECT_EQ(stream.record(2, 0)->numberText(), "");

    // Chunks are numbered from 1 and records from 0. Record 2 is past chunk 1's two records, and
    // chunk 4 is past the three chunks.
    for (auto [chunk, index] : {std::pair{1, 2}, {1, -1}, {0, 0}, {4, 0}}) {
        EXPECT_EQ(stream.record(chunk, index), nullptr) << chunk << ":" << index;
        EXPECT_EQ(stream.placementValues(chunk, index), nullptr) << chunk << ":" << index;
        EXPECT_TRUE(stream.frame(chunk, index).empty());
    }
    // -1 marks a chunk number with no chunk, unlike a real chunk that holds zero records.
    EXPECT_EQ(stream.recordCount(0), -1);
    EXPECT_EQ(stream.recordCount(4), -1);
}

TEST(MultStream, UnloadKeepsTheCountAndOffsetsAndLoadAllReadsEverything) {
    MultWriteResult mult = threeFrames();
    EntryFile file(mult.bytes);
    MultStream stream(file.entry());
    // Reading every chunk fills in every chunk offset, so unload still has offsets to keep.
    ASSERT_TRUE(stream.loadAll());
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(stream.isChunkLoaded(k));
    const int64_t third = stream.chunkOffset(3);

    stream.unload();
    EXPECT_FALSE(stream.isHeaderLoaded());
    for (int k = 1; k <= 3; ++k)
        EXPECT_FALSE(stream.isChunkLoaded(k));
    EXPECT_EQ(stream.chunkCount(), 3);
    EXPECT_EQ(stream.chunkOffset(3), third);

    // With its offset known, chunk 3 is read alone.
    ASSERT_NE(stream.record(3, 0), nullptr);
    EXPECT_FALSE(stream.isChunkLoaded(1));
    EXPECT_FALSE(stream.isChunkLoaded(2));
    EXPECT_TRUE(stream.isChunkLoaded(3));
}

TEST(MultStream, NameAreasAreReadWithinTheirFortyEightBytes) {
    // A 48-byte name fills its whole area with no terminator, and it still comes back whole.
    std::string longest(48, 'n');
    MultWriteResult mult =
        MakeMult(IndexColours(), {{NoPicture(longest, ""), NoPicture(std::string(40, 'a'), "-0012"),
                                   NoPicture("x", "  99kg"), NoPicture("y", "99999999999")}});
    EntryFile file(mult.bytes);
    MultStream stream(file.entry());
    EXPECT_EQ(stream.record(1, 0)->name(), longest);
    EXPECT_EQ(stream.record(1, 0)->numberText(), "");
    EXPECT_EQ(stream.record(1, 0)->number(), 0);
    // number parses a leading integer: -0012 gives -12, leading spaces are skipped, text after the
    // digits is ignored, and a value too large for int32 is clamped to INT32_MAX.
    EXPECT_EQ(stream.record(1, 1)->number(), -12);
    EXPECT_EQ(stream.record(1, 2)->number(), 99);
    EXPECT_EQ(stream.record(1, 3)->number(), INT32_MAX);
}

// A damaged file: the record or chunk at fault (and what can only be reached through it) is refused,
// with the reason; the rest of the file stays usable.
struct DamageCase {
    const char* what;
    // Changes the written bytes in place, using the layout's chunk and record offsets to find
    // fields.
    void (*damage)(std::vector<uint8_t>& bytes, const MultWriteResult& layout);
    int32_t chunk;
    int32_t record;
    MultFault fault;
    // Zero means no such record is checked.
    int32_t soundChunk; // a record elsewhere that must still be found
    int32_t soundRecord;
};

class MultDamage : public testing::TestWithParam<DamageCase> {};

// Chunk 2 holds an alias of itself, an alias to (3, 1) that leads back to (2, 1), and an alias to
// chunk 9, which does not exist.
MultWriteResult fourChunks() {
    return MakeMult(
        IndexColours(),
        {
            {Picture("a", "1", 1, 1, {1}), Picture("b", "2", 1, 1, {2}), Picture("c", "3", 1, 1, {3})},
            {Alias("self", "", 2, 0), Alias("next", "", 3, 1), Alias("far", "", 9, 0)},
            {Picture("d", "4", 1, 1, {4}), Alias("back", "", 2, 1)},
            {Picture("e", "5", 1, 1, {5})},
        });
}

size_t recordAt(const MultWriteResult& m, int chunk, int record) {
    // Chunk numbers start at 1, but the offset lists are indexed from 0.
    return m.recordOffsets[size_t(chunk - 1)][size_t(record)];
}

TEST_P(MultDamage, IsRefusedWithItsReason) {
    const DamageCase& c = GetParam();
    MultWriteResult mult = fourChunks();
    std::vector<uint8_t> bytes = mult.bytes;
    c.damage(bytes, mult);
    EntryFile file(bytes);
    MultStream stream(file.entry());
    RecordLookup lookup = stream.find(c.chunk, c.record);
    EXPECT_EQ(lookup.record, nullptr) << c.what;
    EXPECT_TRUE(lookup.frame.empty()) << c.what;
    // The fault description is printed on failure so that a wrong fault can be read at a glance.
    EXPECT_EQ(lookup.fault, c.fault) << c.what << ": " << DescribeMultFault(lookup.fault);
    if (c.soundChunk > 0) {
        EXPECT_NE(stream.record(c.soundChunk, c.soundRecord), nullptr) << c.what;
    }
}

// As these cases write it, a record's length is the int32 at byte 52 and must be at least 72. Each
// chunk begins with its int32 length. A broken record hides the records after it in its chunk, but
// later chunks can still be found.
INSTANTIATE_TEST_SUITE_P(
    Cases, MultDamage,
    testing::Values(
        DamageCase{"an alias of itself loops", [](auto&, auto&) {}, 2, 0, MultFault::AliasTooDeep, 1, 0},
        DamageCase{"an alias into a chunk that does not exist", [](auto&, auto&) {}, 2, 2,
                   MultFault::ChunkOutOfRange, 3, 0},
        DamageCase{"a two-record alias loop", [](auto&, auto&) {}, 2, 1, MultFault::AliasTooDeep, 3, 0},
        DamageCase{"a record length below 72",
                   [](auto& b, auto& m) { test::PutInt32(b, recordAt(m, 1, 1) + 52, 71); }, 1, 1,
                   MultFault::RecordTooShort, 1, 0},
        DamageCase{"records after a broken one cannot be found",
                   [](auto& b, auto& m) { test::PutInt32(b, recordAt(m, 1, 1) + 52, 71); }, 1, 2,
                   MultFault::RecordTooShort, 4, 0},
        DamageCase{"a record length past the chunk",
                   [](auto& b, auto& m) { test::PutInt32(b, recordAt(m, 1, 2) + 52, 200); }, 1, 2,
                   MultFault::RecordPastChunk, 1, 1},
        DamageCase{"a chunk length past the file",
                   [](auto& b, auto& m) { test::PutInt32(b, m.chunkOffsets[3], 1 << 20); }, 4, 0,
                   MultFault::ChunkPastEntry, 3, 0},
        DamageCase{"a chunk too short for its record count",
                   [](auto& b, auto& m) { test::PutInt32(b, m.chunkOffsets[3], 3); }, 4, 0,
                   MultFault::ChunkTooShort, 1, 2},
        DamageCase{"a negative chunk count", [](auto& b, auto&) { test::PutInt32(b, 0, -1); }, 1, 0,
                   MultFault::ChunkCountInvalid, 0, 0},
        DamageCase{"a header cut short", [](auto& b, auto&) { b.resize(16000); }, 1, 0,
                   MultFault::HeaderUnreadable, 0, 0},
        DamageCase{"a file cut inside a chunk", [](auto& b, auto& m) { b.resize(m.chunkOffsets[2] + 10); }, 3,
                   0, MultFault::ChunkPastEntry, 1, 0}),
    test::NameFromWhat{});

TEST(MultStream, AliasChainsOfEightStepsAreFollowedAndNineAreNot) {
    // Chunk 1 holds a picture and aliases 1..9, alias i pointing at record i - 1.
    MultChunkSource chunk{Picture("end", "", 1, 1, {1})};
    // Alias i reaches the picture in i steps, so record 8 takes eight steps and record 9 takes
    // nine.
    for (int i = 1; i <= 9; ++i)
        chunk.push_back(Alias("step", std::to_string(i), 1, i - 1));
    MultWriteResult mult = MakeMult(IndexColours(), {chunk});
    EntryFile file(mult.bytes);
    MultStream stream(file.entry());
    EXPECT_EQ(stream.record(1, 8), stream.record(1, 0));
    EXPECT_EQ(stream.find(1, 9).fault, MultFault::AliasTooDeep);
}

TEST(MultStream, CountsTheFileCannotHoldAreCut) {
    MultWriteResult mult =
        MakeMult(IndexColours(), {{Picture("a", "", 1, 1, {1})}, {Picture("b", "", 1, 1, {2})}});
    std::vector<uint8_t> bytes = mult.bytes;
    // Both counts are set far beyond what the file can hold, so the reader has to cut them to fit.
    test::PutInt32(bytes, 0, INT32_MAX);                        // chunk count
    test::PutInt32(bytes, mult.chunkOffsets[0] + 4, INT32_MAX); // record count of chunk 1
    EntryFile file(bytes);
    MultStream stream(file.entry());
    // Each chunk takes at least 4 bytes, so the count is cut to the bytes after the 16384-byte
    // header divided by 4.
    EXPECT_EQ(stream.chunkCount(), int32_t((bytes.size() - 16384) / 4));
    EXPECT_EQ(stream.storedChunkCount(), INT32_MAX);
    EXPECT_EQ(stream.headerFault(), MultFault::ChunkCountInvalid);
    // The chunk's bytes after its 4-byte length field. Taking off the 4-byte record count leaves
    // room for (chunkBytes - 4) / 72 records of the 72-byte minimum.
    const int32_t chunkBytes = int32_t(mult.chunkOffsets[1] - mult.chunkOffsets[0] - 4);
    EXPECT_EQ(stream.recordCount(1), (chunkBytes - 4) / 72);
    EXPECT_EQ(stream.storedRecordCount(1), INT32_MAX);
    EXPECT_EQ(stream.chunkFault(1), MultFault::RecordCountInvalid);
    EXPECT_NE(stream.record(1, 0), nullptr);
    EXPECT_NE(stream.record(2, 0), nullptr);
    // The cut count allows chunks that aren't there, so looking beyond the real two chunks runs
    // off the entry and loadAll reports a failure.
    EXPECT_EQ(stream.find(3, 0).fault, MultFault::ChunkPastEntry);
    EXPECT_FALSE(stream.loadAll());

    test::PutInt32(bytes, 0, -5);
    EntryFile negative(bytes);
    MultStream none(negative.entry());
    // A negative count gives no chunks at all, so loadAll has nothing to read and succeeds.
    EXPECT_EQ(none.chunkCount(), 0);
    EXPECT_EQ(none.storedChunkCount(), -5);
    EXPECT_EQ(none.headerFault(), MultFault::ChunkCountInvalid);
    EXPECT_EQ(none.record(1, 0), nullptr);
    EXPECT_TRUE(none.loadAll());
}

// Cut anywhere, the file answers every query without reading past its end.
TEST(MultStream, CutFilesNeverGiveMoreThanTheyHold) {
    MultWriteResult mult = threeFrames();
    EntryFile file(mult.bytes);
    // The cut size moves in steps of 7 bytes from empty to whole, so it ends up inside the header,
    // inside chunk length fields and inside records.
    for (int64_t size = 0; size <= int64_t(mult.bytes.size()); size += 7) {
        MultStream stream(file.cutEntry(size));
        stream.loadAll();
        for (int32_t k = 1; k <= 3; ++k) {
            for (int32_t n = 0; n < 2; ++n) {
                const FrameRecord* record = stream.record(k, n);
                if (record) {
                    // Whatever is handed out lies inside the cut entry.
                    EXPECT_LE(int64_t(mult.recordOffsets[size_t(k - 1)][size_t(n)]) + record->length(), size);
                }
            }
        }
    }
}

} // namespace
} // namespace qm
