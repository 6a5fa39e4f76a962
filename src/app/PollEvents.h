#pragma once

#include "app/InputSink.h"
#include "platform/InputTranslator.h"

namespace qm {

// Takes every queued window event and routes it: F12 and the window's close request end the program
// at once (returns 1 and leaves later events in the queue); F5 and F8 are consumed and reach nobody;
// Alt+Enter switches the screen (g_screen) between full screen and a window; other keys, buttons and
// pointer moves go to `sink`. Returns 0 when the queue is empty.
int PollEvents(InputTranslator& translator, InputSink& sink);

} // namespace qm
