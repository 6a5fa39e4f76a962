/*
 * Checks CodePageToUtf8, which converts text into UTF-8 from a code page named by number or by
 * iconv's own name, and GameTextToUtf8, which takes its code page from the CodePage setting.
 */
#include "platform/CodePage.h"

#include "platform/Settings.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(CodePage, TheGamesTextBecomesUtf8) {
    const struct {
        const char* what;
        const char* text;
        const char* codePage;
        const char* utf8;
    } cases[] = {
        {"Western European", "Caf\xE9 \x80 5 \x96 \xABQuai\xBB", "1252",
         "Caf\xC3\xA9 \xE2\x82\xAC 5 \xE2\x80\x93 \xC2\xABQuai\xC2\xBB"},
        {"Cyrillic", "\xCC\xE0\xFF\xEA \xB8", "1251",
         "\xD0\x9C\xD0\xB0\xD1\x8F\xD0\xBA \xD1\x91"}, // "Маяк ё"
        {"iconv's own name", "\xE9", "ISO-8859-1", "\xC3\xA9"},
        {"a byte the code page leaves undefined", "a\x81z", "1252", "a\xEF\xBF\xBDz"},
        {"plain ASCII", "The Keeper's Lamp", "1251", "The Keeper's Lamp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodePageToUtf8(c.text, c.codePage), std::string(c.utf8)) << c.what;
    // Unknown and empty names give nullopt instead of falling back to a default.
    EXPECT_EQ(CodePageToUtf8("x", "9999"), std::nullopt);
    EXPECT_EQ(CodePageToUtf8("x", ""), std::nullopt);
}

TEST(CodePage, TheSettingChoosesTheCodePage) {
    // The shared settings are cleared before and after, so the default is what is read first and
    // later tests see no CodePage.
    Settings& settings = InstallSettings();
    settings.clear();
    EXPECT_EQ(GameTextToUtf8("\xC0"), "\xC3\x80") << "1252 by default";
    settings.set("CodePage", "1251");
    EXPECT_EQ(GameTextToUtf8("\xC0"), "\xD0\x90");
    settings.set("CodePage", "Klingon");
    EXPECT_EQ(GameTextToUtf8("\xC0"), "\xC3\x80") << "an unknown code page reads as 1252";
    settings.clear();
}

} // namespace
} // namespace qm
