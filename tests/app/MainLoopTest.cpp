#include "app/MainLoop.h"

#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(MainLoop, BothQuitRequestsInOnePassEndItOnce) {
    int updates = 0, polls = 0, ends = 0;
    MainLoop loop(FrameClock(20), std::nullopt);
    MainLoop::Steps steps;
    steps.update = [&] { return ++updates == 3; };
    steps.pollEvents = [&] { return ++polls == 3; };
    steps.endFrame = [&](uint32_t) { ++ends; };
    EXPECT_EQ(loop.run(steps), 3u);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(polls, 3) << "the poll runs even when the update already asked to quit";
    EXPECT_EQ(ends, 3);
}

TEST(MainLoop, FramesAreNumberedAndTimedByTheFixedStep) {
    std::vector<uint32_t> ticks, queued;
    MainLoop loop(FrameClock(20), 4u);
    MainLoop::Steps steps;
    steps.update = [&] {
        ticks.push_back(FrameTicks);
        return false;
    };
    steps.queueInput = [&](uint32_t frame) { queued.push_back(frame); };
    steps.pollEvents = [] { return false; };
    EXPECT_EQ(loop.run(steps), 4u);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{20, 40, 60, 80}));
    EXPECT_EQ(queued, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(CurrentFrame, 4u);
}

} // namespace
} // namespace qm
