/*
 * Keeps one process-wide verbosity switch, off at start; LogVerbose prints a formatted line to
 * standard error, prefixed and newline-ended, only while it is on.
 */
#include "platform/Log.h"

#include <cstdarg>
#include <cstdio>

namespace qm {
namespace {
bool g_verbose = false;
}

void SetVerbose(bool on) {
    g_verbose = on;
}

bool IsVerbose() {
    return g_verbose;
}

void LogVerbose(const char* format, ...) {
    if (!g_verbose)
        return;
    std::fputs("quillmark: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

} // namespace qm
