/*
 * Tests of BlockArchive's directory parsing and opening. ParseDirectory is fed bytes built field
 * by field with test::Bytes, then checked either for the records it returns or for a failure whose
 * message names the fault and leaves the record list empty. open is tried on a missing path, on a
 * folder and on a small real file.
 */
#include "media/BlockArchive.h"

#include "media/ArchiveFixtures.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Bytes;

TEST(BlockArchive, ReadsADirectory) {
    // Two entries: data from 4 + 100 x 2 = 204.
    Bytes file = Bytes().u32(2).record("a.WAV", 204, 3, 1).record("b.WAV", 207, 1, 1).zeros(16).text("xyzw");
    std::vector<DirectoryRecord> records;
    std::string error;
    ASSERT_TRUE(BlockArchive::ParseDirectory(file.vec(), int64_t(file.str().size()), records, error))
        << error;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].nameView(), "b.WAV");
    EXPECT_EQ(records[1].offset, 207);
    EXPECT_EQ(records[1].size, 1);
    EXPECT_EQ(records[1].block, 1);

    // A count of zero with nothing after it is a valid, empty archive.
    ASSERT_TRUE(BlockArchive::ParseDirectory(Bytes().u32(0).vec(), 4, records, error)) << error;
    EXPECT_TRUE(records.empty());
}

TEST(BlockArchive, DamagedDirectoriesAreRejectedWithTheirFault) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* fault;
    };
    // With one record, 4 + 92 + 8 = 104 bytes come before the data. The data-past-end file is
    // therefore 109 bytes long, and its entry ends at 114. In the overflow case, offset plus size
    // exceeds the int32 range, and it must be refused rather than wrapped.
    const Case cases[] = {
        {"empty file", Bytes(), "too short"},
        {"three bytes", Bytes().text("abc"), "too short"},
        {"negative count", Bytes().u32(-3).zeros(300), "negative (-3)"},
        {"count above the table", Bytes().u32(30001).zeros(92 * 30001), "30001 entries, more than the 30000"},
        {"text instead of an archive", Bytes().text("not an archive\n"),
         "runs past the end of the file (15 bytes)"},
        {"directory cut short", Bytes().u32(2).record("a.WAV", 204, 0, 0), "runs past the end"},
        {"name without end", Bytes().u32(1).field(std::string(80, 'n'), 80).u32(104).u32(0).u32(0).zeros(8),
         "does not end inside its 80-byte field"},
        {"negative offset", Bytes().u32(1).record("a.WAV", -1, 0, 0).zeros(8), "outside the file (offset -1"},
        {"negative size", Bytes().u32(1).record("a.WAV", 104, -5, 0).zeros(8), "outside the file"},
        {"data past the end", Bytes().u32(1).record("a.WAV", 104, 10, 0).zeros(8).text("short"),
         "entry 0 (a.WAV) has its data outside the file (offset 104, size 10, file size 109)"},
        {"offset and size overflowing", Bytes().u32(1).record("a.WAV", 0x7FFFFFF0, 0x7FFFFFF0, 0).zeros(8),
         "outside the file"},
    };
    for (const Case& c : cases) {
        std::vector<DirectoryRecord> records;
        std::string error;
        EXPECT_FALSE(
            BlockArchive::ParseDirectory(c.bytes.vec(), int64_t(c.bytes.str().size()), records, error))
            << c.what;
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.what << ": " << error;
        // A failed parse leaves no partial records behind.
        EXPECT_TRUE(records.empty()) << c.what;
    }
}

TEST(BlockArchive, OpeningSaysWhyItCannot) {
    test::ScratchFolder scratch;
    BlockArchive archive;
    std::string error;
    EXPECT_FALSE(archive.open(scratch / "missing.dat", error));
    // For a missing file, the message is the system's own error text.
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(archive.open(scratch.path(), error));
    EXPECT_EQ(error, "it is not a file");

    test::WriteFile(scratch / "one.dat", Bytes().u32(1).record("x.WAV", 104, 2, 0).zeros(8).text("hi").str());
    ASSERT_TRUE(archive.open(scratch / "one.dat", error)) << error;
    EXPECT_EQ(archive.records().size(), 1u);
    // 104 bytes of directory plus the 2 bytes of "hi".
    EXPECT_EQ(archive.fileSize(), 106);
}

} // namespace
} // namespace qm
