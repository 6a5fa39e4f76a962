// Fuzz target: the harness's input file (`--input FILE`). A file is either refused with a message that
// names it and a line, or read into events the window system could have sent: frames from 1 on that
// never decrease, buttons 1 to 7, 16-bit characters that are no surrogates. Its events are then
// queued frame by frame, as the main loop queues them.
#include "platform/InputScript.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <SDL.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool events = [] {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    }();

    qm::InputScript script;
    std::string error;
    if (!script.parse(std::string(reinterpret_cast<const char*>(data), size), "input.txt", error)) {
        if (error.rfind("input.txt:", 0) != 0 || error.size() <= 11)
            std::abort();
        return 0;
    }
    using Kind = qm::InputScript::Event::Kind;
    uint32_t lastFrame = 1;
    for (const qm::InputScript::Event& e : script.events()) {
        const bool pointer = e.kind == Kind::Move || e.kind == Kind::Down || e.kind == Kind::Up;
        if (e.frame < lastFrame || (pointer && (e.button < 1 || e.button > 7)) ||
            (e.unicode >= 0xD800 && e.unicode <= 0xDFFF) || (e.kind == Kind::KeyUp && e.unicode != 0))
            std::abort();
        lastFrame = e.frame;
    }
    if (!events)
        return 0;
    // The frames that hold events, and one between them that holds none.
    uint32_t queued = 0;
    for (const qm::InputScript::Event& e : script.events()) {
        if (e.frame == queued)
            continue;
        if (e.frame > queued + 1)
            script.queueFrame(queued + 1);
        queued = e.frame;
        script.queueFrame(queued);
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0 &&
            e.kind != Kind::Up)
            std::abort(); // every frame with events queues at least one (a wheel's release queues none)
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    return 0;
}
