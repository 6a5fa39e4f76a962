/*
 * Checks Options against its file: five 32-bit slots stored lowest byte first, then one flag byte
 * that reads back as slot 5. Loading a missing file writes the defaults, and loading a short file
 * keeps the defaults past its end. A failed load or save leaves the defaults in memory. Set and
 * get take slot indexes and answer out-of-range reads with 0.
 */
#include "app/Options.h"

#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Builds the bytes a saved file should hold: the value 300 becomes 2c 01 00 00, and five slots
// plus the flag make 21 bytes.
std::vector<uint8_t> expectedFile(std::initializer_list<int32_t> slots, uint8_t flag) {
    std::vector<uint8_t> bytes;
    for (int32_t value : slots)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    bytes.push_back(flag);
    return bytes;
}

TEST(Options, AMissingFileIsCreatedWithTheDefaults) {
    test::TempDir folder;
    const std::string path = (folder / "options.cfg").string();
    Options options;
    ASSERT_TRUE(options.load(path));
    EXPECT_EQ(test::ReadFileBytes(path), expectedFile({128, 128, 128, 50, 100}, 1));
    for (int32_t index : {0, 1, 2})
        EXPECT_EQ(options.get(index), 128);
    EXPECT_EQ(options.get(3), 50);
    EXPECT_EQ(options.get(4), 100);
    EXPECT_EQ(options.get(5), 1);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(Options, SlotsAndTheSubtitlesFlag) {
    Options options;
    options.set(0, 300); // no range check: the readers decide
    EXPECT_EQ(options.get(0), 300);
    options.set(7, 1);
    EXPECT_TRUE(options.subtitlesOn());
    options.set(7, 2);
    EXPECT_FALSE(options.subtitlesOn()) << "only the value 1 switches subtitles on";
    EXPECT_EQ(options.get(99), 0);
    EXPECT_FALSE(options.set(-1, 5)) << "a negative index addresses no slot";
    EXPECT_EQ(options.get(-1), 0) << "a negative index reads 0 and changes nothing";
    EXPECT_EQ(options.get(0), 300);
}

TEST(Options, FilesAreReadAsStoredAndShortFilesKeepDefaultsBeyondTheirEnd) {
    test::TempDir folder;
    const std::string path = (folder / "options.cfg").string();

    test::WriteFileBytes(path, expectedFile({10, 20, 30, 40, 200}, 7));
    Options options;
    ASSERT_TRUE(options.load(path));
    EXPECT_EQ(options.get(4), 200);
    EXPECT_EQ(options.get(5), 1) << "any non-zero flag byte reads as on";
    ASSERT_TRUE(options.set(0, 300));
    ASSERT_TRUE(options.save(path));
    EXPECT_EQ(test::ReadFileBytes(path), expectedFile({300, 20, 30, 40, 200}, 7))
        << "saving another slot writes the flag byte back as it was read";

    std::vector<uint8_t> shortFile = expectedFile({1, 2}, 0);
    // Ten bytes hold slots 0 and 1 and two bytes of slot 2. Slot 2 then reads 128, not the 30
    // loaded before, so each load starts from the defaults and ignores a partial slot.
    shortFile.resize(10); // two slots and half of the third
    test::WriteFileBytes(path, shortFile);
    ASSERT_TRUE(options.load(path));
    EXPECT_EQ(options.get(0), 1);
    EXPECT_EQ(options.get(1), 2);
    EXPECT_EQ(options.get(2), 128);
    EXPECT_EQ(options.get(5), 1);
    EXPECT_EQ(test::ReadFileBytes(path).size(), 10u) << "reading never rewrites an existing file";

    options.set(5, 0);
    ASSERT_TRUE(options.save(path));
    // The save writes all 21 bytes, filling the slots the short file lacked with their defaults.
    EXPECT_EQ(test::ReadFileBytes(path), expectedFile({1, 2, 128, 50, 100}, 0));
}

TEST(Options, AFileThatCannotBeCreatedKeepsTheDefaultsInMemory) {
    test::TempDir folder;
    // A "folder" that is a plain file: nothing can be created below it, whatever the user's rights.
    const auto notAFolder = folder / "not-a-folder";
    test::WriteFileBytes(notAFolder, {1});
    Options options;
    options.set(0, 1);
    EXPECT_FALSE(options.load((notAFolder / "options.cfg").string()));
    // Even though the load failed, slot 0 is reset from the 1 set above to its default of 128.
    EXPECT_EQ(options.get(0), 128);
    EXPECT_FALSE(options.save((notAFolder / "options.cfg").string()));
}

} // namespace
} // namespace qm
