/*
 * Drives MainLoop::run with scripted step callbacks and checks how many frames it runs and
 * returns, the order of the step calls, and how the process-wide CurrentFrame and FrameTicks
 * advance. A FrameClock built with a step adds that many ticks per frame and never waits, while
 * the default clock waits between frames. The second constructor argument caps the frame count, or
 * leaves it open with std::nullopt.
 */
#include "app/MainLoop.h"

#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

// The loop sets the process-wide frame clock; put it back so later tests in the same process start
// from start-up's frame 0.
class MainLoopTest : public testing::Test {
protected:
    void TearDown() override {
        CurrentFrame = 0;
        FrameTicks = 0;
    }
};

TEST_F(MainLoopTest, BothQuitRequestsInOnePassEndItOnce) {
    int updates = 0, polls = 0, ends = 0;
    qm::MainLoop loop(FrameClock(20), std::nullopt);
    qm::MainLoop::Steps steps;
    // Update and poll both ask to quit on their third call. Run still returns 3, and endFrame
    // still runs for that last frame.
    steps.update = [&] { return ++updates == 3; };
    steps.pollEvents = [&] { return ++polls == 3; };
    steps.endFrame = [&](uint32_t) { ++ends; };
    EXPECT_EQ(loop.run(steps), 3u);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(polls, 3) << "the poll runs even when the update already asked to quit";
    EXPECT_EQ(ends, 3);
}

TEST_F(MainLoopTest, FramesAreNumberedAndTimedByTheFixedStep) {
    std::vector<uint32_t> ticks, queued;
    qm::MainLoop loop(FrameClock(20), 4u);
    qm::MainLoop::Steps steps;
    steps.update = [&] {
        ticks.push_back(FrameTicks);
        return false;
    };
    steps.queueInput = [&](uint32_t frame) { queued.push_back(frame); };
    steps.pollEvents = [] { return false; };
    EXPECT_EQ(loop.run(steps), 4u);
    // With a step of 20, frame 1 already reads 20, so the ticks advance before update runs.
    // QueueInput gets the frame number counted from 1.
    EXPECT_EQ(ticks, (std::vector<uint32_t>{20, 40, 60, 80}));
    EXPECT_EQ(queued, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(CurrentFrame, 4u);
}

TEST_F(MainLoopTest, OnlyTheWallClockWaitsBetweenFrames) {
    for (bool fixed : {false, true}) {
        int waits = 0;
        qm::MainLoop loop(fixed ? FrameClock(20) : FrameClock(), 3u);
        qm::MainLoop::Steps steps;
        steps.update = [] { return false; };
        steps.pollEvents = [] { return false; };
        steps.waitForNextFrame = [&] {
            ++waits;
            return false;
        };
        EXPECT_EQ(loop.run(steps), 3u);
        EXPECT_EQ(waits, fixed ? 0 : 2)
            << (fixed ? "a fixed step never waits" : "no wait after the last frame");
    }

    // An event taken while waiting can end the program: the frame before the wait was the last.
    int updates = 0;
    qm::MainLoop loop(FrameClock(), std::nullopt);
    qm::MainLoop::Steps steps;
    steps.update = [&] { return ++updates > 10; };
    steps.pollEvents = [] { return false; };
    // The wait after frame 2 ends the loop, so the quit that update would ask for on its eleventh
    // call is never reached and run returns 2.
    steps.waitForNextFrame = [&] { return updates == 2; };
    EXPECT_EQ(loop.run(steps), 2u);
}

} // namespace
} // namespace qm
