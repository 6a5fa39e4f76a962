/*
 * Checks ParseCommandLine, which fills LaunchOptions from the arguments, or returns false with an
 * error that names the mistake.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(CommandLine, HarnessOptionsAreRead) {
    LaunchOptions options;
    std::string error;
    // Options take their value either as the next argument or after '='. --screenshot and --set
    // may be repeated and keep their order, and the one argument that is not an option is the game
    // directory.
    ASSERT_TRUE(ParseCommandLine({"--headless", "--fixed-step", "20", "--frames=50", "--input", "in.txt",
                                  "--trace=t.jsonl", "--screenshot", "10:a.png", "--screenshot=20:b:c.png",
                                  "--set", "ScreenFormat=555", "--set", "HWAccel=", "game"},
                                 options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.fixedStepMs, 20u);
    EXPECT_EQ(options.frames, 50u);
    EXPECT_EQ(options.inputFile, "in.txt");
    EXPECT_EQ(options.traceFile, "t.jsonl");
    ASSERT_EQ(options.screenshots.size(), 2u);
    EXPECT_EQ(options.screenshots[1], (std::pair<uint32_t, std::string>{20, "b:c.png"}))
        << "only the first colon ends the frame number";
    ASSERT_EQ(options.settings.size(), 2u);
    EXPECT_EQ(options.settings[0], (std::pair<std::string, std::string>{"ScreenFormat", "555"}));
    EXPECT_EQ(options.settings[1].second, "") << "an empty value is a value";
    EXPECT_EQ(options.gameDir, "game");
}

TEST(CommandLine, MistakesAreNamed) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--fullscreen"}, "unknown option --fullscreen"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames needs a number, not 'ten'"},
        {{"--fixed-step", "0"}, "--fixed-step needs a positive number of milliseconds, not '0'"},
        {{"--fixed-step", "-5"}, "--fixed-step needs a positive number of milliseconds, not '-5'"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--input="}, "--input needs a file name"},
        {{"--screenshot", "a.png"}, "--screenshot needs N:FILE, not 'a.png'"},
        {{"--screenshot", "5:"}, "--screenshot needs N:FILE, not '5:'"},
        {{"--set", "=1"}, "--set needs NAME=VALUE, not '=1'"},
        {{"one", "two"}, "only one GAME_DIR may be given"},
        {{"--windowed", "--headless"}, "--windowed and --headless exclude each other"},
    };
    // Each case must fail with exactly its message, so changing a message's wording breaks the
    // matching case; the first argument labels the failure.
    for (const auto& c : cases) {
        LaunchOptions options;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, options, error)) << c.args[0];
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
} // namespace qm
