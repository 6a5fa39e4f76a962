#pragma once

#include <string>

struct SDL_Window;

namespace qm {

// Ends the program with exit status 1 after showing `text`: always on standard error, and in a
// message box while a window is open (never in headless runs). Safe to call from any thread.
[[noreturn]] void FatalError(const std::string& text);

// The window that a fatal error's message box belongs to; null (the default) shows no box.
void SetFatalErrorWindow(SDL_Window* window);

// Work to finish before a fatal error ends the process (flushing the trace, for instance).
void SetFatalErrorCleanup(void (*cleanup)());

} // namespace qm
