/*
 * Tests of BuildArchive run end to end: each test writes a tree of files into a scratch folder,
 * builds an archive from it and checks the exact bytes, the names read back from the archive, or
 * the error text and the files left behind. The build helper ties these steps together, and
 * namesOf reads the directory with BlockArchive::ParseDirectory, so the builder's output is
 * checked against the parser the runtime uses.
 */
#include "media/ArchiveBuilder.h"

#include "media/ArchiveFixtures.h"
#include "media/BlockArchive.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Bytes;
using test::ScratchFolder;
using test::TreeFile;

// The outcome of one build; `bytes` stays empty unless `ok` is set.
struct Built {
    bool ok = false;
    std::string error;
    std::string bytes;
};

// The tree always goes to scratch/src and the archive to scratch/out.dat. WriteTree only adds
// files, so a second call in the same ScratchFolder would build from both trees.
Built build(const ScratchFolder& scratch, const std::vector<TreeFile>& tree, int32_t block = 0) {
    test::WriteTree(scratch / "src", tree);
    ArchiveBuildOptions options;
    options.sourceFolder = scratch / "src";
    options.outputPath = scratch / "out.dat";
    options.block = block;
    Built built;
    built.ok = BuildArchive(options, built.error);
    if (built.ok)
        built.bytes = test::ReadFile(options.outputPath);
    return built;
}

// Returns the names in directory order, which is the builder's sorted order. A parse failure is
// recorded as a test failure, and the names are then those of whatever records the parser left.
std::vector<std::string> namesOf(const std::string& archiveBytes) {
    std::vector<DirectoryRecord> records;
    std::string error;
    std::vector<uint8_t> bytes(archiveBytes.begin(), archiveBytes.end());
    EXPECT_TRUE(BlockArchive::ParseDirectory(bytes, int64_t(bytes.size()), records, error)) << error;
    std::vector<std::string> names;
    for (const DirectoryRecord& record : records)
        names.emplace_back(record.nameView());
    return names;
}

TEST(ArchiveBuilder, WritesTheFormatByteForByte) {
    ScratchFolder scratch;
    Built built = build(scratch,
                        {
                            {"BACK/room01.tif", std::string("II*\0pic", 7)},
                            {"sound/hi.wav", "RIFFhi"},
                            {"sound/hi.ART", std::string("ab\x02\x00\xFF\xFE", 6)},
                            {"sound/Bye.WAV", "RIFFbye"},
                            {"anim/walk0.mult", "MULTI"},
                        },
                        3);
    ASSERT_TRUE(built.ok) << built.error;
    // Four entries: the directory at 4, 32 zero bytes after it, the first data byte at 4 + 100 x 4.
    // Names sorted without regard to case, extensions upper-cased; the WAV with an ".art" beside it
    // holds both files; every entry carries the block number.
    const Bytes expected = Bytes()
                               .u32(4)
                               .record("anim\\walk0.MULT", 404, 5, 3)
                               .record("BACK\\room01.TIF", 409, 7, 3)
                               .record("sound\\Bye.WAV", 416, 7, 3)
                               .record("sound\\hi.WAV", 423, 12, 3)
                               .zeros(32)
                               .text("MULTI")
                               .text(std::string("II*\0pic", 7))
                               .text("RIFFbye")
                               .text(std::string("RIFFhiab\x02\x00\xFF\xFE", 12));
    // Worked offsets: a record is 92 bytes, so four records take 4 + 368 = 372 bytes, and the 32
    // zeros bring the data to 404. Then 404 + 5 = 409, 409 + 7 = 416 and 416 + 7 = 423. The 12
    // bytes of hi.WAV are its own 6 followed by the .ART's 6.
    EXPECT_EQ(built.bytes, expected.str());
}

TEST(ArchiveBuilder, TakesOnlyResourcesAndPicturesOnlyUnderBackOrMask) {
    ScratchFolder scratch;
    Built built = build(scratch, {
                                     {"BACK/a.tif", "a"},
                                     {"MASK/small/b.TIF", "b"},
                                     {"back/c.tif", "c"}, // the folder test is case-sensitive
                                     {"other/d.tif", "d"},
                                     {"top.tif", "e"},
                                     {"levels/BACKUP/f.tif", "f"},
                                     {"notes.txt", "g"},
                                     {"README", "h"},
                                     {".hidden/i.wav", "i"},
                                     {"j.Wav", "j"},
                                     {"anim.d/k.mult", "k"},
                                     {"sound/l.sub", test::Utf16(u"*l\nL\n")},
                                     {"sound/m.art", "m"}, // an ".art" without its WAV is no resource
                                 });
    ASSERT_TRUE(built.ok) << built.error;
    // The expected names are sorted without regard to case (anim, BACK, j, MASK, sound). A
    // lower-case back, a BACKUP folder, pictures at the top or in another folder, plain text, a
    // hidden folder and a lone .art are all left out.
    EXPECT_EQ(namesOf(built.bytes), (std::vector<std::string>{"anim.d\\k.MULT", "BACK\\a.TIF", "j.WAV",
                                                              "MASK\\small\\b.TIF", "sound\\l.SUB"}));
}

TEST(ArchiveBuilder, RefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* what;
        std::vector<TreeFile> tree;
        const char* fault;
    };
    // 75 letters plus ".WAV" make 79 characters, the longest name accepted at the end of this
    // test.
    const std::string name79 = std::string(75, 'n') + ".WAV";
    // The deep-folder case holds a .txt, which would not be archived, yet it still fails the
    // build. The path limit is therefore checked on files that are walked, not only on those kept.
    const Case cases[] = {
        {"name of 80 characters",
         {{std::string(76, 'n') + ".WAV", "x"}},
         "an archive holds names of at most 79"},
        {"path of 100 characters", {{std::string(79, 'n') + ".wav", "x"}}, "paths must stay below 100"},
        {"deep folder",
         {{std::string(60, 'a') + "/" + std::string(30, 'b') + "/x.txt", "x"}},
         "paths must stay below 100"},
        {"names equal but for case",
         {{"a.wav", "1"}, {"A.WAV", "2"}},
         "have the same name without regard to case"},
        {"subtitles that do not compile",
         {{"s.sub", test::Utf16(u"*a\nx\n*b")}},
         "s.sub: line 3: the file ends"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so no case's tree or output can leak into the next case's
        // checks.
        ScratchFolder scratch;
        Built built = build(scratch, c.tree);
        EXPECT_FALSE(built.ok) << c.what;
        EXPECT_NE(built.error.find(c.fault), std::string::npos) << c.what << ": " << built.error;
        // Nothing is left behind, not even the partial archive.
        EXPECT_FALSE(test::FileExists(scratch / "out.dat")) << c.what;
        EXPECT_FALSE(test::FileExists(scratch / "out.dat.part")) << c.what;
    }

    ScratchFolder scratch;
    EXPECT_TRUE(build(scratch, {{name79, "x"}}).ok); // 79 characters fit
}

// Files f0 to f30000 make 30001, one over the limit. Removing f0 leaves exactly 30000, which must
// build.
TEST(ArchiveBuilder, RefusesMoreThan30000Files) {
    ScratchFolder scratch;
    test::WriteTree(scratch / "src", {});
    for (int i = 0; i <= 30000; ++i) // empty files, made as cheaply as the system allows
        ::close(::open((scratch / ("src/f" + std::to_string(i) + ".wav")).c_str(), O_WRONLY | O_CREAT, 0644));
    ArchiveBuildOptions options;
    options.sourceFolder = scratch / "src";
    options.outputPath = scratch / "out.dat";
    std::string error;
    EXPECT_FALSE(BuildArchive(options, error));
    EXPECT_NE(error.find("more than 30000 files"), std::string::npos) << error;

    ::unlink((scratch / "src/f0.wav").c_str());
    ASSERT_TRUE(BuildArchive(options, error)) << error;
    // The files are empty, so the archive is only the count and 30000 entries of 100 bytes each: a
    // 92-byte record plus its 8 of the zeros after the directory.
    EXPECT_EQ(test::ReadFile(options.outputPath).size(), size_t(4 + 100 * 30000));
}

// A missing source folder and a missing output folder each fail with their own message. The
// builder does not create the output's folder.
TEST(ArchiveBuilder, SaysWhenItCannotReadOrWrite) {
    ScratchFolder scratch;
    test::WriteTree(scratch / "src", {{"a.wav", "x"}});
    ArchiveBuildOptions options;
    options.sourceFolder = scratch / "nothing";
    options.outputPath = scratch / "out.dat";
    std::string error;
    EXPECT_FALSE(BuildArchive(options, error));
    EXPECT_NE(error.find("no such folder"), std::string::npos) << error;

    options.sourceFolder = scratch / "src";
    options.outputPath = scratch / "missing/out.dat";
    EXPECT_FALSE(BuildArchive(options, error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

} // namespace
} // namespace qm
