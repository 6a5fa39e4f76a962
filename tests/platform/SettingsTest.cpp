/*
 * Checks the install settings store in three ways: how it parses text in the installer's format,
 * the registry-like read into a fixed buffer, and how the HWAccel value picks hardware surfaces.
 * The last two tests use the shared InstallSettings() object. They clear it before and after,
 * because it outlives each test and a leftover value would change the next one.
 */
#include "platform/Settings.h"

#include "app/Application.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(Settings, ParsesLinesLikeTheInstallerWroteThem) {
    Settings settings;
    // The expectations below show the parse rules. Lines starting with ";" or "#" are skipped,
    // spaces around names and values are trimmed, both CRLF and LF end a line, a line without "="
    // adds nothing, and "Empty=" keeps a present but empty value.
    settings.parse("; install settings\r\n"
                   "# another comment\n"
                   "  Block0 = data\\block0.dat  \r\n"
                   "CDDIR=movies\n"
                   "no equals sign here\n"
                   "=no name\n"
                   "Empty=\n"
                   "cddir = Movies2\n");
    EXPECT_EQ(settings.get("block0"), "data\\block0.dat");
    EXPECT_EQ(settings.get("CDDir"), "Movies2") << "the last of two equal names wins, names ignore case";
    EXPECT_EQ(settings.get("Empty"), "");
    EXPECT_FALSE(settings.get("no equals sign here").has_value());
    EXPECT_FALSE(settings.get("Block1").has_value());
}

TEST(Settings, ReadInstallSettingBehavesLikeTheRegistry) {
    Settings& settings = InstallSettings();
    settings.clear();
    settings.set("Block4", "data\\block4.dat");
    // TooLong is one character longer than Long, so it is the shortest value in this test that no
    // longer fits the buffer.
    settings.set("Long", std::string(254, 'x'));
    settings.set("TooLong", std::string(255, 'x'));

    char buffer[kInstallSettingCapacity];
    // Filling the buffer with '?' lets the checks below see whether a read wrote anything at all.
    std::memset(buffer, '?', sizeof buffer);
    // The read ignores case, as the parse does, so "BLOCK4" finds the value stored as "Block4".
    EXPECT_EQ(ReadInstallSetting("BLOCK4", buffer), kSettingOk);
    EXPECT_STREQ(buffer, "data\\block4.dat");
    EXPECT_EQ(ReadInstallSetting("Long", buffer), kSettingOk) << "254 characters and the NUL fill the buffer";

    std::memset(buffer, '?', sizeof buffer);
    EXPECT_EQ(ReadInstallSetting("Missing", buffer), kSettingNotFound);
    EXPECT_EQ(ReadInstallSetting("TooLong", buffer), kSettingTooLong);
    EXPECT_EQ(buffer[0], '?') << "a failed read leaves the buffer untouched";
    settings.clear();
}

TEST(Settings, HardwareAccelerationFollowsHwAccel) {
    struct Case {
        const char* value; // null: the setting is missing
        int32_t expected;
    };
    // A missing setting counts as on, and "on" matches in any case. Any other value, the empty one
    // included, gives 0. "on " still gives 1 because parse trims the trailing space before the
    // comparison.
    const Case cases[] = {{"ON", 1},  {"On", 1},  {"on", 1}, {nullptr, 1},
                          {"off", 0}, {"yes", 0}, {"", 0},   {"on ", 1}};
    for (const Case& c : cases) {
        Settings& settings = InstallSettings();
        settings.clear();
        if (c.value)
            settings.parse(std::string("HWAccel=") + c.value);
        EXPECT_EQ(Application::ChooseHardwareSurfaces(), c.expected) << (c.value ? c.value : "(missing)");
    }
    InstallSettings().clear();
}

} // namespace
} // namespace qm
