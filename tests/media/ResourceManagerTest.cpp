/*
 * Opens resource archives through ResourceManager and checks them against scratch game folders.
 * The fixture makes a scratch folder the current directory and clears the install settings, so
 * relative names in a BlockN setting resolve inside that folder. Some archives come from
 * Resources/BlockN source trees, which the store builds itself when they are missing. Others are
 * built at once through archive(), and some are written byte by byte with test::Bytes. The tests
 * then look entries up by name without regard to case and check merge order, caching, error
 * messages and limits. A final fixture-free test checks that pictures and animations are decoded
 * by kind.
 */
#include "media/ResourceManager.h"

#include "app/Runtime.h"
#include "media/ArchiveBuilder.h"
#include "media/ArchiveFixtures.h"
#include "media/ImageResource.h"
#include "media/MultStream.h"
#include "media/ResourceName.h"
#include "media/SubtitleTable.h"
#include "platform/Settings.h"
#include "support/MediaFixtures.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Bytes;
using test::TreeFile;

// A game folder as the current folder, with its own install settings.
class ResourceManagerTest : public testing::Test {
protected:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        // Relative paths in the settings and the store's Resources folders are read from the
        // current directory. TearDown restores the old one and clears the settings again.
        std::filesystem::current_path(m_game.path());
        InstallSettings().clear();
    }
    void TearDown() override {
        InstallSettings().clear();
        std::filesystem::current_path(m_previous);
    }

    // The scratch folder joined with the relative path, as a string.
    std::string path(std::string_view relative) const { return m_game / relative; }

    // Builds an archive of block `block` from a tree at once (not through the store).
    std::string archive(const std::string& name, int32_t block, const std::vector<TreeFile>& tree) {
        test::WriteTree(path("src-" + name), tree);
        ArchiveBuildOptions options;
        options.sourceFolder = path("src-" + name);
        options.outputPath = path(name);
        options.block = block;
        std::string error;
        // EXPECT rather than ASSERT, because this helper returns a value. A failed build is
        // reported, and the path is returned anyway.
        EXPECT_TRUE(BuildArchive(options, error)) << error;
        return options.outputPath;
    }

    std::string openError(ResourceManager& store) {
        std::string error;
        // This helper is only for cases where opening is meant to fail. A success is itself
        // reported as a test failure.
        EXPECT_FALSE(store.openInstalledArchives(error));
        return error;
    }

    test::ScratchFolder m_game;
    std::filesystem::path m_previous;
};

std::string bytesOf(const void* object, int32_t size) {
    // A null object is written as "(null)", so a failed Get shows in the comparison instead of
    // being read as bytes.
    return object ? std::string(static_cast<const char*>(object), size_t(size)) : std::string("(null)");
}

TEST_F(ResourceManagerTest, BuildsMissingArchivesThenServesResourcesByNameWithoutCase) {
    test::WriteTree(path("Resources/Block0"),
                    {
                        {"BACK/room01.tif", std::string("II*\0", 4)},
                        {"sound/subtitres.sub", test::Utf16(u"\xFEFF*hello\r\nHi!\r\n")},
                    });
    // Folders of the game are found without regard to case.
    test::WriteTree(path("Resources/BLOCK1"), {{"speech/hello.wav", "RIFF"}, {"speech/hello.art", "track"}});
    test::WriteTree(path("Data"), {});
    // "data\block0.dat" is written to the existing folder Data, and the Block1 source comes from a
    // folder named BLOCK1. Both show that folder names are matched without regard to case.
    InstallSettings().set("Block0", "data\\block0.dat");
    InstallSettings().set("Block1", "block1.dat");

    ResourceManager store;
    std::string error;
    ASSERT_TRUE(store.openInstalledArchives(error)) << error;
    EXPECT_TRUE(test::FileExists(path("Data/block0.dat")));
    EXPECT_TRUE(test::FileExists(path("block1.dat")));
    // hello.wav and hello.art make one entry, not two. Its 9 bytes are the 4 bytes of "RIFF"
    // followed by the 5 of "track".
    EXPECT_EQ(store.entryCount(), 3);

    EXPECT_EQ(store.GetSize("back\\ROOM01.tif"), 4);
    EXPECT_EQ(store.GetSize("Speech\\Hello.Wav"), 9);
    EXPECT_EQ(bytesOf(store.Get("SPEECH\\HELLO.WAV"), 9), "RIFFtrack");
    auto* subtitles = static_cast<SubtitleTable*>(store.Get("sound\\subtitres.sub"));
    ASSERT_NE(subtitles, nullptr);
    // The table is parsed despite its byte-order mark and \r\n line ends. Its keys are matched
    // without regard to case.
    EXPECT_EQ(std::u16string(subtitles->find("HELLO")), u"Hi!");
}

TEST_F(ResourceManagerTest, UnknownNamesYieldNothing) {
    // An archive written by another tool may hold a name of no resource kind.
    test::WriteFile(path("b0.dat"), Bytes()
                                        .u32(2)
                                        .record("a.WAV", 204, 1, 0)
                                        .record("notes.txt", 205, 4, 0)
                                        .zeros(16)
                                        .text("Atext")
                                        .str());
    InstallSettings().set("Block0", "b0.dat");
    ResourceManager store;
    std::string error;
    ASSERT_TRUE(store.openInstalledArchives(error)) << error;
    for (const char* name : {"b.wav", "a", "a.wav.", "a.txt", "", "notes.txt"}) {
        // notes.txt is a row in the table, as find shows below, yet Get and GetSize give nothing
        // because its name is of no resource kind.
        EXPECT_EQ(store.Get(name), nullptr) << name;
        EXPECT_EQ(store.GetSize(name), -1) << name;
        store.Release(name); // does nothing
    }
    EXPECT_EQ(store.find("A.wav"), 0);
    EXPECT_EQ(store.find("NOTES.TXT"), 1);
    // Lookup needs the whole name. A prefix such as "a.wa" finds nothing.
    EXPECT_EQ(store.find("a.wa"), -1);
}

TEST_F(ResourceManagerTest, GetKeepsTheObjectUntilReleased) {
    const std::string file = archive("b0.dat", 0, {{"a.wav", "first"}});
    InstallSettings().set("Block0", file);
    ResourceManager store;
    std::string error;
    ASSERT_TRUE(store.openInstalledArchives(error)) << error;
    void* first = store.Get("a.wav");
    ASSERT_NE(first, nullptr);

    // Change the stored bytes behind the store's back: a second Get must not read them.
    int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // Offset 104 is where this one-entry archive keeps the bytes of a.wav, as the reread after
    // Release shows.
    ASSERT_EQ(::pwrite(fd, "SECND", 5, 104), 5);
    ::close(fd);

    // While the object is cached, Get in any case returns the same pointer and reads nothing from
    // the file.
    EXPECT_EQ(store.Get("A.WAV"), first);
    EXPECT_EQ(bytesOf(first, 5), "first");
    store.Release("a.WAV");
    // Release drops the cached object, so the next Get reads the file again and sees the new
    // bytes.
    EXPECT_EQ(bytesOf(store.Get("a.wav"), 5), "SECND");
}

TEST_F(ResourceManagerTest, OpensBlocksUpToTheFirstMissingName) {
    test::WriteTree(path("Resources/Block0"), {{"zero.wav", "0"}});
    test::WriteTree(path("Resources/Block2"), {{"two.wav", "2"}});
    InstallSettings().set("Block0", "b0.dat");
    InstallSettings().set("Block2", "b2.dat");
    ResourceManager store;
    std::string error;
    ASSERT_TRUE(store.openInstalledArchives(error)) << error;
    EXPECT_EQ(store.GetSize("zero.wav"), 1);
    // With no Block1 setting the opening stops, so Block2 is neither opened nor built, although
    // its setting and folder exist.
    EXPECT_EQ(store.GetSize("two.wav"), -1);
    EXPECT_FALSE(test::FileExists(path("b2.dat")));
}

TEST_F(ResourceManagerTest, MergesArchivesByNameAndTheLowerBlockWinsANameInTwo) {
    const std::string zero = archive("b0.dat", 0, {{"same.wav", "block 0"}, {"m.wav", "m"}});
    const std::string one = archive("b1.dat", 1, {{"SAME.WAV", "block 1"}, {"other.wav", "o"}});
    // Written by another tool, not sorted.
    test::WriteFile(path("b2.dat"), Bytes()
                                        .u32(3)
                                        .record("zeta.WAV", 304, 1, 2)
                                        .record("Same.wav", 305, 1, 2)
                                        .record("alpha.WAV", 306, 1, 2)
                                        .zeros(24)
                                        .text("zsa")
                                        .str());
    ResourceManager store;
    std::string error;
    ASSERT_TRUE(store.openArchives({zero, one, path("b2.dat")}, error)) << error;

    std::vector<std::string> rows;
    for (int32_t row = 0; row < store.entryCount(); ++row)
        rows.push_back(std::string(store.entry(row).record.nameView()) + "@" +
                       std::to_string(store.entry(row).record.block));
    // Rows are sorted by name without regard to case, and equal names are ordered by block. Built
    // archives store the extension in upper case. The hand-written b2.dat keeps "Same.wav" as it
    // was written, and its unsorted names are merged into place.
    EXPECT_EQ(rows, (std::vector<std::string>{"alpha.WAV@2", "m.WAV@0", "other.WAV@1", "same.WAV@0",
                                              "SAME.WAV@1", "Same.wav@2", "zeta.WAV@2"}));
    // Of the three "same" rows, the lookup returns block 0's, the first in the order above.
    EXPECT_EQ(bytesOf(store.Get("SAME.wav"), 7), "block 0");
    EXPECT_EQ(bytesOf(store.Get("zeta.wav"), 1), "z");
    EXPECT_EQ(bytesOf(store.Get("ALPHA.wav"), 1), "a");
}

TEST_F(ResourceManagerTest, ArchiveFaultsNameTheArchive) {
    const std::string good = archive("good.dat", 0, {{"a.wav", "A"}});
    test::WriteFile(path("text.dat"), "not an archive: this text stands where an archive should be\n");
    test::WriteFile(path("cut.dat"), test::ReadFile(good).substr(0, 50));

    struct Case {
        const char* what;
        std::vector<std::string> archives;
        std::string message;
    };
    // Each message names the archive's path and the block it was opened as. Listing good.dat twice
    // opens it the second time as Block1, so its entries, which belong to block 0, are refused.
    const Case cases[] = {
        {"missing",
         {good, path("none.dat")},
         "the archive " + path("none.dat") + " (Block1): No such file or directory"},
        {"a folder", {path("src-good.dat")}, "(Block0): it is not a file"},
        {"text", {path("text.dat")}, "the archive " + path("text.dat") + " (Block0): the directory of"},
        {"cut short",
         {path("cut.dat")},
         "(Block0): the directory of 1 entry runs past the end of the file (50 bytes)"},
        {"another block's archive",
         {good, good},
         "(Block1): entry 0 (a.WAV) belongs to block 0, not to block 1"},
    };
    for (const Case& c : cases) {
        ResourceManager store;
        std::string error;
        EXPECT_FALSE(store.openArchives(c.archives, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // A failed opening leaves the table empty, even when an earlier archive in the list was
        // read without fault.
        EXPECT_EQ(store.entryCount(), 0) << c.what;
    }
}

TEST_F(ResourceManagerTest, RefusesMoreEntriesOrArchivesThanItHolds) {
    // Two archives of 15000 and 15001 empty entries: the table holds 30000.
    auto emptyEntries = [](int32_t count, int32_t block) {
        Bytes bytes;
        bytes.u32(count);
        for (int32_t i = 0; i < count; ++i)
            bytes.record("e" + std::to_string(i) + ".wav", 4 + 100 * count, 0, block);
        // Each entry has size 0, so every record can point at the same offset past the directory.
        return bytes.zeros(size_t(8 * count)).str();
    };
    test::WriteFile(path("big0.dat"), emptyEntries(15000, 0));
    test::WriteFile(path("big1.dat"), emptyEntries(15001, 1));
    ResourceManager store;
    std::string error;
    EXPECT_FALSE(store.openArchives({path("big0.dat"), path("big1.dat")}, error));
    // 15000 + 15001 is 30001, one more than the table holds. The refusal names Block1, the archive
    // that overflows it.
    EXPECT_NE(error.find("(Block1): with it the archives hold 30001 entries, more than the 30000"),
              std::string::npos)
        << error;
    test::WriteFile(path("big1.dat"), emptyEntries(15000, 1));
    // The same store is opened again after its failure and now holds exactly 30000 rows.
    EXPECT_TRUE(store.openArchives({path("big0.dat"), path("big1.dat")}, error)) << error;
    EXPECT_EQ(store.entryCount(), 30000);
    // A full table finds every name, spelled in any case, at its own row; the two blocks share the
    // names, and the lower block's row is the one found.
    int32_t lost = 0;
    for (int i = 0; i < 15000; ++i) {
        const int32_t row = store.find("E" + std::to_string(i) + ".Wav");
        if (row < 0 ||
            CompareNoCase(store.entry(row).record.nameView(), "e" + std::to_string(i) + ".wav") != 0 ||
            store.entry(row).record.block != 0)
            ++lost;
    }
    EXPECT_EQ(lost, 0);
    // Only names e0 to e14999 exist, so e15000 finds nothing.
    EXPECT_EQ(store.find("e15000.wav"), -1);

    for (int i = 0; i <= 20; ++i)
        InstallSettings().set("Block" + std::to_string(i), "b" + std::to_string(i) + ".dat");
    // Settings Block0 to Block20 name 21 archives, one more than the 20 the store opens.
    EXPECT_EQ(openError(store),
              "more than 20 archives are named (Block0 to Block20 and on); the resource store "
              "opens at most 20");
    // The count is checked before any archive is built, so b0.dat is never written, although its
    // source name is set.
    EXPECT_FALSE(test::FileExists(path("b0.dat"))); // refused before anything was built
}

TEST_F(ResourceManagerTest, ASettingTooLongToReadStopsTheOpening) {
    // A block that cannot be named must not be skipped with the blocks after it.
    test::WriteTree(path("Resources/Block0"), {{"zero.wav", "0"}});
    test::WriteTree(path("Resources/Block2"), {{"two.wav", "2"}});
    InstallSettings().set("Block0", "b0.dat");
    // A value of kInstallSettingCapacity characters plus ".dat" is longer than the 254 characters
    // a setting can hold, as the expected message says.
    InstallSettings().set("Block1", std::string(kInstallSettingCapacity, 'x') + ".dat");
    InstallSettings().set("Block2", "b2.dat");
    ResourceManager store;
    EXPECT_EQ(openError(store), "the setting Block1 cannot be read: its value is longer than 254 characters");
    // The unreadable Block1 fails the whole opening, and Block0 is not kept either.
    EXPECT_EQ(store.entryCount(), 0);
}

TEST_F(ResourceManagerTest, BuildFaultsNameTheArchive) {
    InstallSettings().set("Block0", "b0.dat");
    ResourceManager store;
    EXPECT_EQ(
        openError(store),
        "cannot build the archive b0.dat (Block0): there is no folder Resources\\Block0 to build it from");

    test::WriteTree(path("Resources/Block0"), {{"sound/subtitres.sub", test::Utf16(u"*never ended")}});
    // A build fault in a source file is reported with the file's path and the line number from the
    // subtitle parser.
    EXPECT_EQ(openError(store),
              "cannot build the archive b0.dat (Block0): Resources/Block0/sound/subtitres.sub: "
              "line 1: the file ends inside a key line");
    // A build that fails leaves no archive file behind.
    EXPECT_FALSE(test::FileExists(path("b0.dat")));
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// The store hands out decoded pictures and animation streams, and decodes a picture again into an
// existing surface.
TEST(ResourceManagerKinds, PicturesAndAnimationsAreDecodedByKind) {
    // This test has no fixture. It builds from absolute paths under its own scratch folder and
    // clears the settings itself before and after.
    test::ScratchFolder game;
    test::TiffFixture tiff;
    tiff.width = 4;
    tiff.height = 2;
    std::vector<uint8_t> white(size_t(4 * 2 * 3), 255);
    std::vector<uint8_t> tiffBytes = test::MakeTiff(tiff, white);
    MultWriteResult mult = test::MakeMult(
        test::IndexColours(), {{test::Picture("boat", "3", 2, 1, {5, 6})}, {test::NoPicture("end", "")}});
    ASSERT_TRUE(mult.error.empty()) << mult.error;
    test::WriteTree(game / "src", {{"BACK/quay.tif", std::string(tiffBytes.begin(), tiffBytes.end())},
                                   {"anim/boat.mult", std::string(mult.bytes.begin(), mult.bytes.end())}});
    ArchiveBuildOptions options;
    options.sourceFolder = game / "src";
    options.outputPath = game / "b0.dat";
    std::string error;
    ASSERT_TRUE(BuildArchive(options, error)) << error;

    InstallSettings().clear();
    InstallSettings().set("Block0", options.outputPath);
    ResourceManager store;
    ASSERT_TRUE(store.openInstalledArchives(error)) << error;
    const int32_t savedLayout = ScreenLayoutCode;
    // The global layout code is saved, set to 16 for the decoding below, and restored at the end.
    ScreenLayoutCode = 16;

    auto* picture = static_cast<ImageResource*>(store.Get("back\\QUAY.tif"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->kind, ImageKind::Surface);
    EXPECT_EQ(picture->width, 4);
    ASSERT_TRUE(picture->surface);
    // The white RGB input decodes to a 16-bit surface, where the all-ones pixel 0xFFFF is white.
    EXPECT_EQ(static_cast<uint16_t*>(picture->surface->pixels)[0], 0xFFFF);

    auto* boat = static_cast<MultStream*>(store.Get("ANIM\\boat.MULT"));
    ASSERT_NE(boat, nullptr);
    // The two chunks given to MakeMult come back as chunkCount 2.
    EXPECT_EQ(boat->chunkCount(), 2);
    ASSERT_NE(boat->record(1, 0), nullptr);

    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 16, SDL_PIXELFORMAT_RGB565);
    ASSERT_NE(target, nullptr);
    SDL_FillRect(target, nullptr, 0);
    EXPECT_TRUE(store.DecodeInto("back\\quay.tif", target));
    // Index 7 is the last of the 4 × 2 pixels, so DecodeInto covered the whole zero-filled target
    // surface.
    EXPECT_EQ(static_cast<uint16_t*>(target->pixels)[7], 0xFFFF);
    SDL_FreeSurface(target);
    // The caller owns the SDL surface it created and frees it. The decoded picture is handed back
    // to the store through Release.
    store.Release("back\\quay.tif");
    ScreenLayoutCode = savedLayout;
    InstallSettings().clear();
}

} // namespace
} // namespace qm
