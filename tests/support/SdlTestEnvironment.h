#pragma once

#include <SDL.h>

namespace qm::test {

// Starts SDL's video subsystem on the dummy driver (once per test process) and empties the event
// queue, so a test sees only the events it pushes.
inline void UseSdlVideo() {
    static bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 0;
    (void)started;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

} // namespace qm::test
