#include "media/ResourceKind.h"

#include "media/ResourceName.h"

#include <string>

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ResourceKind, FollowsFromFirstAndThirdLetterOfTheLastExtension) {
    struct Case {
        const char* name;
        ResourceKind kind;
    };
    const Case cases[] = {
        {"sound\\subtitres.sub", ResourceKind::Subtitles},
        {"BACK\\room01.TIF", ResourceKind::Image},
        {"back\\room01.tif", ResourceKind::Image},
        {"ada\\walk3.mult", ResourceKind::Animation},
        {"speech\\hello.WAV", ResourceKind::Sound},
        {"odd.SOB", ResourceKind::Subtitles}, // S + 2 x B = 215: only the sum counts
        {"x.tiff", ResourceKind::Image},      // the fourth letter does not count
        {"archive.tar.wav", ResourceKind::Sound},
        {"sound.d\\readme", ResourceKind::None}, // the last '.' may lie in a folder name
        {"notes.txt", ResourceKind::None},
        {"noextension", ResourceKind::None},
        {"trailingdot.", ResourceKind::None},
        {"short.w", ResourceKind::None}, // characters past the end count as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyName(c.name), c.kind) << c.name;
}

TEST(ResourceKind, UpperCasesOnlyTheExtension) {
    std::string name = "room.01.tif";
    UpperCaseExtension(name.data(), name.size());
    EXPECT_EQ(name, "room.01.TIF");
    name = "noextension";
    UpperCaseExtension(name.data(), name.size());
    EXPECT_EQ(name, "noextension");
}

TEST(ResourceName, ComparesWithoutCaseAndSortsPunctuationBelowLetters) {
    EXPECT_EQ(CompareNoCase("back\\ROOM01.tif", "BACK\\room01.TIF"), 0);
    EXPECT_LT(CompareNoCase("BACK\\x", "BACKa"), 0); // '\' below 'a'
    EXPECT_LT(CompareNoCase("a_b", "aB"), 0);        // '_' below 'b'
    EXPECT_LT(CompareNoCase("abc", "ABCD"), 0);
    EXPECT_GT(CompareNoCase("\xE9", "z"), 0); // bytes above 127 sort after ASCII
}

} // namespace
} // namespace qm
