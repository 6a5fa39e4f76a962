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
// last frame when one is set. It never sleeps: the pace is whatever the frame work allows.
class MainLoop {
public:
    struct Steps {
        std::function<bool()> update;                   // true: end the program
        std::function<void(uint32_t frame)> queueInput; // optional
        std::function<bool()> pollEvents;               // true: end the program
        std::function<void(uint32_t frame)> endFrame;   // optional
    };

    MainLoop(FrameClock clock, std::optional<uint32_t> lastFrame) : m_clock(clock), m_lastFrame(lastFrame) {}

    // Runs until the end; returns the number of the last frame that ran (0 when none did).
    uint32_t run(const Steps& steps);

private:
    FrameClock m_clock;
    std::optional<uint32_t> m_lastFrame;
};

} // namespace qm
