/*
 * Checks that ParseScriptMode accepts the names "legacy" and "python3" in any case and with
 * surrounding spaces, and reads an empty value as Legacy. Any other name gives Legacy together
 * with an error that quotes the value. ScriptModeSetting takes its value from the "Scripts" key of
 * the install settings and falls back to Legacy when the key is absent.
 */
#include "script/ScriptMode.h"

#include "platform/Settings.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ScriptMode, ReadsTheTwoModesAndRejectsOthers) {
    struct Case {
        const char* value;
        ScriptMode mode;
        bool error;
    };
    const Case cases[] = {
        {"", ScriptMode::Legacy, false},         {"legacy", ScriptMode::Legacy, false},
        {" Legacy ", ScriptMode::Legacy, false}, {"python3", ScriptMode::Python3, false},
        {"PYTHON3", ScriptMode::Python3, false}, {"python2", ScriptMode::Legacy, true},
        {"py3", ScriptMode::Legacy, true},
    };
    for (const auto& c : cases) {
        const auto result = ParseScriptMode(c.value);
        EXPECT_EQ(result.mode, c.mode) << c.value;
        EXPECT_EQ(!result.error.empty(), c.error) << c.value;
    }
    // The message puts the rejected value in double quotes, so the search includes the quote
    // marks.
    EXPECT_NE(ParseScriptMode("py3").error.find("\"py3\""), std::string::npos);
}

TEST(ScriptMode, ComesFromTheInstallSettingsWithLegacyAsDefault) {
    InstallSettings().clear();
    EXPECT_EQ(ScriptModeSetting().mode, ScriptMode::Legacy);
    InstallSettings().parse("Scripts = python3\n");
    EXPECT_EQ(ScriptModeSetting().mode, ScriptMode::Python3);
    // The settings are global, so they are cleared again to give later tests the default.
    InstallSettings().clear();
}

} // namespace
} // namespace qm
