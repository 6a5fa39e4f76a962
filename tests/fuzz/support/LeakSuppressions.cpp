// Linked into every libFuzzer binary (which brings its own main): the leak suppressions the runtime's
// programs and tests use, so that the interpreter's allocations, kept for the life of the process, are
// not reported as leaks of the input that happened to start it.
#include "app/LeakSuppressions.h"
