/*
 * Drains the translator's queue of input events in one call and hands each to the sink, except the
 * few that the engine handles itself.
 */
#include "app/PollEvents.h"

#include "app/Runtime.h"
#include "platform/KeyTranslation.h"
#include "platform/Screen.h"

namespace qm {

int PollEvents(InputTranslator& translator, InputSink& sink) {
    InputEvent event;
    // Each pass takes one event. The loop ends only when the queue is empty, or earlier when a
    // quit key or quit request returns.
    while (translator.poll(event)) {
        switch (event.type) {
        case InputEvent::Type::KeyDown:
            if (event.sym == LegacyKey::F12)
                return 1;
            // Only the key-down of F5 and F8 is dropped; their key-up events still reach the sink
            // below.
            if (event.sym == LegacyKey::F5 || event.sym == LegacyKey::F8)
                break;
            sink.KeyDown(event.unicode, event.sym);
            break;
        case InputEvent::Type::KeyUp:
            sink.KeyUp(event.unicode, event.sym);
            break;
        case InputEvent::Type::MouseMotion:
            sink.MouseMoved(event.x, event.y);
            break;
        case InputEvent::Type::ButtonDown:
            sink.ButtonDown(event.x, event.y, event.button);
            break;
        case InputEvent::Type::ButtonUp:
            sink.ButtonUp(event.x, event.y, event.button);
            break;
        case InputEvent::Type::Quit:
            return 1;
        case InputEvent::Type::ToggleFullScreen:
            // Before start-up has created the screen, the toggle request is simply dropped.
            if (g_screen)
                g_screen->toggleFullScreen();
            break;
        case InputEvent::Type::Other:
            break;
        }
    }
    return 0;
}

} // namespace qm
