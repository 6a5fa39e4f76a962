#include "media/SubtitleCompiler.h"

#include "media/ArchiveFixtures.h"
#include "media/SubtitleTable.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Bytes;
using test::Utf16;

std::vector<uint8_t> bytesOf(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> compileOk(const std::u16string& source) {
    std::vector<uint8_t> compiled;
    std::string error;
    EXPECT_TRUE(SubtitleCompiler::compile(bytesOf(Utf16(source)), "subs.sub", compiled, error)) << error;
    return compiled;
}

std::string compileError(const std::u16string& source) {
    std::vector<uint8_t> compiled;
    std::string error;
    EXPECT_FALSE(SubtitleCompiler::compile(bytesOf(Utf16(source)), "subs.sub", compiled, error));
    return error;
}

// Keys sorted without regard to case; texts in source order; a key line goes on after its first
// blank (stored as 0); a line feed that ends a text becomes its terminator, inner ones stay.
const Bytes kGolden = Bytes()
                          .u32(2)
                          .field(std::string("A\0key", 5), 128)
                          .u32(4)
                          .field("b", 128)
                          .u32(0)
                          .utf16(u"Bee")
                          .u16(0)
                          .utf16(u"Line 1\nLine 2")
                          .u16(0);

TEST(SubtitleCompiler, CompilesBothLineEndStylesToTheSameTable) {
    const std::u16string crlf = u"\xFEFF*b\r\nBee\r\n*A key\r\nLine 1\r\nLine 2\r\n";
    const std::u16string lf = u"*b\nBee\n*A\tkey\nLine 1\nLine 2\n";
    EXPECT_EQ(compileOk(crlf), kGolden.vec());
    // With bare line feeds nothing is blanked: the one-letter key "b" stays whole.
    EXPECT_EQ(compileOk(lf), kGolden.vec());
}

TEST(SubtitleCompiler, TextEndsAtTheNextStarOrTheEndOfTheFile) {
    struct Case {
        const char16_t* source;
        std::u16string text; // the key's text as stored, terminator included
    };
    const Case cases[] = {
        {u"*k\nabc", std::u16string(u"abc\0", 4)},               // no line feed at the end: 0 appended
        {u"*k\nabc\n\n", std::u16string(u"abc\n\0", 5)},         // only the last line feed becomes the 0
        {u"*k\r\n*j\r\nx\r\n", std::u16string(u"\0", 1)},        // an empty text
        {u"preamble\n*k\na\rb\r\n", std::u16string(u"ab\0", 3)}, // carriage returns dropped anywhere
        {u"*k\n\x0416\x0443\n", std::u16string(u"\x0416\x0443\0", 3)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> compiled = compileOk(c.source);
        std::string error;
        auto table = SubtitleTable::Parse(compiled, error);
        ASSERT_TRUE(table) << error;
        const char16_t* text = table->find("k");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text, c.text.size()), c.text);
    }
}

TEST(SubtitleCompiler, FileWithoutKeysGivesAnEmptyTable) {
    EXPECT_EQ(compileOk(u"\xFEFFno keys here\r\n"), Bytes().u32(0).vec());
}

TEST(SubtitleCompiler, FailsNamingTheFileAndLine) {
    EXPECT_EQ(compileError(u"*key"), "subs.sub: line 1: the file ends inside a key line");
    EXPECT_EQ(compileError(u"\xFEFF*a\r\nfirst\r\nsecond\r\n*"),
              "subs.sub: line 4: the file ends inside a key line");
    EXPECT_EQ(compileError(u"*a\nx\n*" + std::u16string(128, u'k') + u"\n"),
              "subs.sub: line 3: the key line is longer than 127 characters");
    compileOk(u"*" + std::u16string(127, u'k') + u"\r\n"); // the carriage return does not count
}

TEST(SubtitleCompiler, DecompiledSourceCompilesToTheSameBytes) {
    std::string error;
    auto golden = SubtitleTable::Parse(kGolden.vec(), error);
    ASSERT_TRUE(golden) << error;
    // A table in the compiler's own form comes back as the source it was compiled from.
    EXPECT_EQ(SubtitleCompiler::decompile(*golden),
              bytesOf(Utf16(u"\xFEFF*b\r\nBee\r\n*A key\r\nLine 1\r\nLine 2\r\n")));

    // Keys with blanks, tails and bytes that read as blanks or line ends; texts with empty lines,
    // without a final line feed, with characters beyond Latin-1.
    const std::u16string source = u"*zeta\tone two\r\n\r\nfirst\r\n\r\n*\x0109x\x010A\x0120y\r\r\n"
                                  u"*Alpha\nA\n*alpha\n\x0416\n*empty\n*last\nno end";
    std::vector<uint8_t> compiled = compileOk(source);
    auto table = SubtitleTable::Parse(compiled, error);
    ASSERT_TRUE(table) << error;
    std::vector<uint8_t> again;
    ASSERT_TRUE(SubtitleCompiler::compile(SubtitleCompiler::decompile(*table), "again", again, error))
        << error;
    EXPECT_EQ(again, compiled);
}

} // namespace
} // namespace qm
