#include "media/SubtitleCompiler.h"

#include "media/ArchiveFixtures.h"
#include "media/SubtitleTable.h"

#include <cctype>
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
    EXPECT_EQ(compileError(u"*a\nx\n*b c"), "subs.sub: line 3: the file ends inside a key line");
    EXPECT_EQ(compileError(u"*a\nx\n*" + std::u16string(128, u'k') + u"\n"),
              "subs.sub: line 3: the key is longer than 127 characters");
    EXPECT_EQ(compileError(u"*" + std::u16string(128, u'k') + u" comment\n"),
              "subs.sub: line 1: the key is longer than 127 characters");
    compileOk(u"*" + std::u16string(127, u'k') + u"\r\n"); // the carriage return does not count
}

// What the game can still use is kept: a key whose line runs long keeps its key, and a bare '*' at
// the end of the file ends the keys instead of the compilation; each with a warning.
TEST(SubtitleCompiler, KeepsWhatCanBeUsedWithAWarning) {
    struct Case {
        const char* what;
        std::u16string source;
        std::vector<std::string> keys; // found, with their texts' first unit
        std::string warning;
    };
    const std::u16string comment(200, u'c');
    const Case cases[] = {
        {"a long key line",
         u"*a\nA\n*hello.wav\t" + comment + u"\r\nHello\r\n",
         {"a", "hello.wav"},
         "subs.sub: line 3: the key line is longer than 127 characters; what follows the key is cut to fit"},
        {"a bare star at the end",
         u"\xFEFF*a\r\nA\r\n*hello.wav\r\nHello\r\n*",
         {"a", "hello.wav"},
         "subs.sub: line 5: the file ends with a '*' that starts no key; it is left out"},
        {"a star and blanks at the end",
         u"*a\nA\n*hello.wav\nHello\n* \t\r",
         {"a", "hello.wav"},
         "subs.sub: line 5: the file ends with a '*' that starts no key; it is left out"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> compiled;
        std::string error;
        std::vector<std::string> warnings;
        ASSERT_TRUE(
            SubtitleCompiler::compile(bytesOf(Utf16(c.source)), "subs.sub", compiled, error, &warnings))
            << c.what << ": " << error;
        EXPECT_EQ(warnings, std::vector<std::string>{c.warning}) << c.what;
        auto table = SubtitleTable::Parse(compiled, error);
        ASSERT_TRUE(table) << error;
        EXPECT_EQ(table->keyCount(), int32_t(c.keys.size())) << c.what;
        for (const std::string& key : c.keys) {
            const char16_t* text = table->find(key);
            ASSERT_NE(text, nullptr) << c.what << ": " << key;
            EXPECT_EQ(text[0], char16_t(std::toupper(key[0]))) << c.what << ": " << key;
        }
        // The long line is cut to its field: the table decompiles to a source that compiles to it.
        std::vector<uint8_t> again;
        ASSERT_TRUE(SubtitleCompiler::compile(SubtitleCompiler::decompile(*table), "again", again, error));
        EXPECT_EQ(again, compiled) << c.what;
    }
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
