#include "platform/FrameClock.h"

#include <SDL.h>

namespace qm {

uint32_t FrameTicks = 0;
uint32_t CurrentFrame = 0;

uint32_t FrameClock::ticksForFrame(uint32_t frame) const {
    if (m_fixedStep)
        return frame * *m_fixedStep; // wraps like the 32-bit millisecond timer
    return SDL_GetTicks();
}

} // namespace qm
