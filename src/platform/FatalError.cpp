#include "platform/FatalError.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <SDL.h>

namespace qm {
namespace {
std::atomic<SDL_Window*> g_window{nullptr};
std::atomic<void (*)()> g_cleanup{nullptr};
std::atomic<bool> g_ending{false};
} // namespace

void SetFatalErrorWindow(SDL_Window* window) {
    g_window = window;
}

void SetFatalErrorCleanup(void (*cleanup)()) {
    g_cleanup = cleanup;
}

void FatalError(const std::string& text) {
    // A second fatal error while the first is being shown (another thread, or the cleanup) must not
    // show a second box or run the exit handlers twice.
    if (g_ending.exchange(true))
        std::_Exit(1);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (auto cleanup = g_cleanup.load())
        cleanup();
    if (SDL_Window* window = g_window.load())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quillmark", text.c_str(), window);
    std::exit(1);
}

} // namespace qm
