/*
 * Checks the frame pacing arithmetic: FramePeriodUs picks the period between frames, NextFrameWait
 * says how long to sleep and when the next frame is due, and ParseMaxFps reads the MaxFps setting.
 */
#include "platform/FramePacer.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(FramePacer, ThePeriodFollowsTheRetraceOrMaxFps) {
    const struct {
        const char* what;
        bool vsync;
        int refreshHz;
        std::optional<int32_t> maxFps;
        int64_t periodUs;
    } cases[] = {
        {"no vsync: 60 a second", false, 144, std::nullopt, 16666},
        {"no vsync, MaxFps 30", false, 60, 30, 33333},
        {"no vsync, MaxFps 0: unlimited", false, 60, 0, 0},
        {"vsync: the display's rate", true, 144, std::nullopt, 6944},
        {"vsync, rate unknown: 60", true, 0, std::nullopt, 16666},
        {"vsync, MaxFps 0: still the retrace", true, 75, 0, 13333},
        {"vsync, MaxFps 60 caps a 144 Hz display", true, 144, 60, 16666},
        {"vsync, a cap above the rate changes nothing", true, 60, 240, 16666},
    };
    // Periods are whole microseconds rounded down: 1000000 / 144 gives 6944, / 60 gives 16666 and
    // / 75 gives 13333. MaxFps 0 means no limit only without vsync; with vsync, a cap counts only
    // when it is below the display's rate.
    for (const auto& c : cases)
        EXPECT_EQ(FramePeriodUs(c.vsync, c.refreshHz, c.maxFps), c.periodUs) << c.what;
}

TEST(FramePacer, TheWaitRunsToTheNextDueFrame) {
    constexpr int64_t kPeriod = 16666;
    constexpr int64_t kDue = 1000000; // when the frame that just ran was due to start
    const struct {
        const char* what;
        int64_t ranUs; // how long after its due time the frame ended
        int64_t periodUs;
        bool retraceWaited;
        int64_t waitUs;
        int64_t nextDueUs;
    } cases[] = {
        {"a quick frame waits out its period", 4000, kPeriod, false, kPeriod - 4000, kDue + kPeriod},
        {"MaxFps 0 never waits", 4000, 0, false, 0, kDue + 4000},
        {"a frame a little late goes on at once and keeps the count", 20000, kPeriod, false, 0,
         kDue + kPeriod},
        {"a slow frame goes on at once and the count restarts", 40000, kPeriod, false, 0, kDue + 40000},
        {"a present that waited for the retrace paced the frame", kPeriod + 300, kPeriod, true, 0,
         kDue + kPeriod + 300},
        {"a present that should have waited but did not", 3000, kPeriod, true, kPeriod - kPeriod / 8 - 3000,
         kDue + kPeriod - kPeriod / 8},
        {"vsync with a still picture waits for the retrace's time", 3000, kPeriod, false, kPeriod - 3000,
         kDue + kPeriod},
    };
    // The due time moves on by whole periods while a frame is only a little late, so a frame
    // ending 20000 microseconds after its due time keeps kDue + kPeriod, but one ending 40000
    // microseconds after restarts the count from the frame's end. A retrace wait that returned
    // after 3000 microseconds is not trusted: the pacer waits until 16666 - 2083 = 14583
    // microseconds, so 11583 more.
    for (const auto& c : cases) {
        const FrameWait wait = NextFrameWait(kDue, kDue + c.ranUs, c.periodUs, c.retraceWaited);
        EXPECT_EQ(wait.waitUs, c.waitUs) << c.what;
        EXPECT_EQ(wait.nextDueUs, c.nextDueUs) << c.what;
    }
}

TEST(FramePacer, MaxFpsIsACountOfFramesOrNothing) {
    EXPECT_EQ(ParseMaxFps("60"), 60);
    EXPECT_EQ(ParseMaxFps("0"), 0);
    // Only a plain number is accepted: empty text, a sign, spaces, a suffix and a value out of
    // range all give nullopt.
    for (const char* text : {"", "-1", "sixty", "60fps", " 60", "99999999999"})
        EXPECT_EQ(ParseMaxFps(text), std::nullopt) << "'" << text << "'";
}

} // namespace
} // namespace qm
