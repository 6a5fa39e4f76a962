#pragma once

#include "platform/FrameClock.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace qm {

// The frame loop of the main thread. One pass per frame: take the frame time once (FrameTicks), let
// the game update (which draws the frame), queue the frame's scripted input, poll the window events,
// then the end-of-frame work (screenshots). The update and the poll both run in every pass, even when
// the update already asked to quit; the loop ends after the pass in which either asked, or after the
// last frame when one is set. On the wall clock the loop then waits until the next frame is due (a
// still picture should not burn a core); under a fixed step it never waits, so deterministic runs go
// as fast as the frame work allows.
class MainLoop {
public:
    struct Steps {
        std::function<bool()> update;                   // true: end the program
        std::function<void(uint32_t frame)> queueInput; // optional
        std::function<bool()> pollEvents;               // true: end the program
        std::function<void(uint32_t frame)> endFrame;   // optional
        // Optional, on the wall clock only: waits between two passes until the next frame is due;
        // true ends the program after the pass just run (an event taken while waiting asked to).
        std::function<bool()> waitForNextFrame;
    };

    MainLoop(FrameClock clock, std::optional<uint32_t> lastFrame) : m_clock(clock), m_lastFrame(lastFrame) {}

    // Runs until the end; returns the number of the last frame that ran (0 when none did).
    uint32_t run(const Steps& steps);

private:
    FrameClock m_clock;
    std::optional<uint32_t> m_lastFrame;
};

} // namespace qm
