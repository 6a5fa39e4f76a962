/*
 * Feeds scripted SDL events through PollEvents into a sink that logs each call. The tests check
 * which events reach the sink, in what order, and when PollEvents returns 1 to end the program
 * instead of 0. Each input script's frame 1 is put into SDL's event queue before the poll.
 */
#include "app/PollEvents.h"

#include "platform/InputScript.h"
#include "support/SdlTestEnvironment.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

// Logs every sink call as one string; key calls give the symbol before the unicode value.
struct RecordingSink final : InputSink {
    std::vector<std::string> calls;
    void KeyDown(uint16_t unicode, int32_t sym) override {
        calls.push_back("down " + std::to_string(sym) + " " + std::to_string(unicode));
    }
    void KeyUp(uint16_t unicode, int32_t sym) override {
        calls.push_back("up " + std::to_string(sym) + " " + std::to_string(unicode));
    }
    void ButtonDown(int32_t x, int32_t y, int b) override {
        calls.push_back("press " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(b));
    }
    void ButtonUp(int32_t x, int32_t y, int b) override {
        calls.push_back("release " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(b));
    }
    void MouseMoved(int32_t x, int32_t y) override {
        calls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
};

TEST(PollEvents, RoutesEventsAndConsumesF5AndF8) {
    test::UseSdlVideo();
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("1 key 286\n1 key 289\n1 key 97\n1 click 5 6 3\n", "in", error)) << error;
    script.queueFrame(1);
    InputTranslator translator;
    RecordingSink sink;
    EXPECT_EQ(PollEvents(translator, sink), 0);
    // A key becomes a press with its unicode and a release with unicode 0. A click becomes a move
    // to its point, then a press and a release.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"up 286 0", "up 289 0", "down 97 97", "up 97 0",
                                                    "move 5,6", "press 5,6 3", "release 5,6 3"}))
        << "F5 and F8 presses reach nobody; their releases pass as any release does";
}

TEST(PollEvents, F12AndWindowCloseEndAtOnceLeavingLaterEventsQueued) {
    for (const char* ending : {"1 keydown 293\n", "1 quit\n"}) {
        test::UseSdlVideo();
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.parse(std::string("1 key 98\n") + ending + "1 key 99\n", "in", error)) << error;
        script.queueFrame(1);
        InputTranslator translator;
        RecordingSink sink;
        // Each ending stops the poll before key 99, so only key 98 reaches the sink.
        EXPECT_EQ(PollEvents(translator, sink), 1) << ending;
        EXPECT_EQ(sink.calls, (std::vector<std::string>{"down 98 98", "up 98 0"}));
        // Pumping and then peeking with a null array counts the queued events without removing
        // them.
        SDL_PumpEvents();
        EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 3)
            << "the events behind the quit (key 99 press, its text and release) stay in the queue";
    }
}

} // namespace
} // namespace qm
