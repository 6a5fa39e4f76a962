/*
 * Runs the per-frame steps of MainLoop.h, numbering frames from 1 and setting CurrentFrame and
 * FrameTicks before each update.
 */
#include "app/MainLoop.h"

namespace qm {

uint32_t MainLoop::run(const Steps& steps) {
    // A last frame of 0 runs no pass and calls no step.
    if (m_lastFrame && *m_lastFrame == 0)
        return 0;
    for (uint32_t frame = 1;; ++frame) {
        CurrentFrame = frame;
        FrameTicks = m_clock.ticksForFrame(frame);
        bool quit = steps.update();
        if (steps.queueInput)
            steps.queueInput(frame);
        bool pollQuit = steps.pollEvents();
        quit = quit || pollQuit;
        if (steps.endFrame)
            steps.endFrame(frame);
        if (quit || (m_lastFrame && frame >= *m_lastFrame))
            return frame;
        // The wait is skipped under a fixed clock.
        if (steps.waitForNextFrame && !m_clock.isFixed() && steps.waitForNextFrame())
            return frame;
    }
}

} // namespace qm
