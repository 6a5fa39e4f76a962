/*
 * Checks SubtitleTable on two kinds of input: tables made by SubtitleCompiler from UTF-16 source
 * text, and tables laid out byte by byte with test::Bytes. Lookups ignore case but must match a
 * key's whole length, and a damaged table makes Parse return null with an error that names the
 * fault.
 */
#include "media/SubtitleTable.h"

#include "media/ArchiveFixtures.h"
#include "media/SubtitleCompiler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Bytes;

// A null result from find becomes "(none)", so a missing text shows up in a failed comparison
// instead of a string being built from a null pointer.
std::u16string textOf(const char16_t* text) {
    return text ? std::u16string(text) : std::u16string(u"(none)");
}

TEST(SubtitleTable, FindsKeysWithoutRegardToCaseOverTheirWholeLength) {
    // Lines starting with '*' are keys and the lines up to the next key are that key's text, with
    // CRLF between lines becoming "\n", as the expectation for the second key shows; "*HELLO"
    // repeats the first key in another case.
    const std::string source =
        test::Utf16(u"\xFEFF*hello\r\nHi!\r\n*Ada\\line2.wav\r\nTwo\r\nlines\r\n*HELLO\r\nlater\r\n");
    std::vector<uint8_t> compiled;
    std::string error;
    ASSERT_TRUE(
        SubtitleCompiler::compile(std::vector<uint8_t>(source.begin(), source.end()), "s", compiled, error));
    auto table = SubtitleTable::Parse(compiled, error);
    ASSERT_TRUE(table) << error;

    EXPECT_EQ(textOf(table->find("ada\\LINE2.WAV")), u"Two\nlines");
    EXPECT_EQ(textOf(table->find("Hello")),
              u"Hi!"); // of two keys equal but for case, the first in the source
    EXPECT_EQ(table->find("hell"), nullptr);
    EXPECT_EQ(table->find("hello!"), nullptr);
    EXPECT_EQ(table->find(""), nullptr);
}

TEST(SubtitleTable, DamagedTablesAreRejectedWithTheirFault) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* fault;
    };
    // Each case breaks one part of the layout the test builds: a 32-bit record count, then for
    // each record a 128-byte key field and a 32-bit index into the text area, then NUL-ended
    // UTF-16 texts. A count of 0x7FFFFFFF must be reported as running past the end, just like a
    // count of 2 with only one record.
    const Case cases[] = {
        {"too short", Bytes().text("ab"), "too short"},
        {"negative count", Bytes().u32(-1), "negative"},
        {"records past the end", Bytes().u32(2).field("a", 128).u32(0).u16(0), "run past the end"},
        {"huge count", Bytes().u32(0x7FFFFFFF), "run past the end"},
        {"key without NUL", Bytes().u32(1).field(std::string(128, 'k'), 128).u32(0).u16(0), "does not end"},
        {"negative index", Bytes().u32(1).field("a", 128).u32(-1).u16(0), "starts outside"},
        {"index past the area", Bytes().u32(1).field("a", 128).u32(1).u16(0), "starts outside"},
        {"text without end", Bytes().u32(1).field("a", 128).u32(0).utf16(u"ab"), "not ended"},
        {"no text area", Bytes().u32(1).field("a", 128).u32(0), "starts outside"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(SubtitleTable::Parse(c.bytes.vec(), error), nullptr) << c.what;
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.what << ": " << error;
    }
}

// The index counts 16-bit units, so index 1 into "xy" starts at "y", and both texts end at the one
// NUL.
TEST(SubtitleTable, AcceptsTextsThatShareTheirEnd) {
    // Written by another compiler: two keys pointing into one text, and an odd trailing byte.
    Bytes bytes = Bytes().u32(2).field("a", 128).u32(0).field("b", 128).u32(1).utf16(u"xy").u16(0).text("!");
    std::string error;
    auto table = SubtitleTable::Parse(bytes.vec(), error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(textOf(table->find("a")), u"xy");
    EXPECT_EQ(textOf(table->find("B")), u"y");
    EXPECT_TRUE(table->hasOddTrailingByte());
}

} // namespace
} // namespace qm
