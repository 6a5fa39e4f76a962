#pragma once

#include <cstdint>

namespace qm {

// The frame timing that animations and walking heroes share. With `now` the frame's time and
// `period` the milliseconds per frame, a step is due once now - lastTick reaches the period. The base
// then advances by exactly one period when the step is less than two periods late, so that a steady
// rate keeps its rhythm, and jumps to now otherwise: frames are never skipped to catch up. At time 0
// (start-up) a step is always due and the base stays as it is.
inline bool FrameStepDue(int32_t& lastTick, int32_t now, int32_t period) {
    if (now - lastTick < period && now > 0)
        return false;
    if (now > 0) {
        if (lastTick > 0 && now - lastTick < 2 * period)
            lastTick += period;
        else
            lastTick = now;
    }
    return true;
}

} // namespace qm
