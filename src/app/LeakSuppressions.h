#pragma once

// Included once by each program's main file. LeakSanitizer asks for these at exit: the embedded
// interpreter is started once and never finalised, and the font and window-system libraries keep
// caches for the life of the process; what they hold at exit is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libpython3.11.so\n"
           "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libX11.so\n";
}
