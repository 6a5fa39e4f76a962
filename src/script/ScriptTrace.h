#pragma once

#include "platform/Trace.h"
#include "script/PythonFwd.h"

#include <vector>

namespace qm {

// A Python value as it appears in a trace line: ints (bools too) and floats as numbers, str and bytes
// as 8-bit text (str read as latin-1), lists and tuples as lists, and null for None and every other
// kind, so that a trace never depends on object addresses. Needs the interpreter lock; leaves the
// error indicator as it found it.
TraceValue TraceValueOf(PyObject* object);

// The items of an argument tuple.
std::vector<TraceValue> TraceArgsOf(PyObject* tuple);

} // namespace qm
