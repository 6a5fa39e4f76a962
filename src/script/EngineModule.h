#pragma once

#include "script/PythonFwd.h"

#include <span>

namespace qm {

class EngineCall;
class ScriptHost;

enum class Counted { No, Yes }; // whether a call adds 1 to the host's engineCallCount

// What a call does while the host's `cancel` is set. Every function returns None at once; a walk
// that a script waits for instead ends the script with an error while the game drains it.
enum class CancelRule { ReturnNone, AbortWhileDraining };

// The work of one engine function, after the common steps. Returns a new reference, or null with a
// Python exception set.
using EngineBody = PyObject* (*)(EngineCall& call);

struct EngineFunction {
    const char* name;
    const char* format; // null: the function accepts any arguments and ignores them
    Counted counted;
    EngineBody body;
    CancelRule onCancel = CancelRule::ReturnNone;
};

// The 77 functions of the module `engine`, in the order of its method table.
std::span<const EngineFunction> EngineFunctionTable();

// The host whose flags the engine functions read and write. Set by the host before it starts the
// interpreter.
void BindEngineHost(ScriptHost* host);

// The init function of the built-in module `engine`, registered before the interpreter starts.
PyObject* CreateEngineModule();

// Every call goes through the same steps before and after its body: a cancel makes it return None
// at once; the arguments are converted by the format (a mismatch raises in the script); a counted
// function adds 1 to engineCallCount; the body runs; the call and its result go to the trace.
PyObject* RunEngineFunction(const EngineFunction& function, PyObject* args);

// Adds a function of the caller's own to the module `engine`, with the same common steps (the tests
// add waiting functions this way). The entry must live as long as the process. Needs the
// interpreter lock; returns false with a Python exception set on failure.
bool AddEngineFunction(const EngineFunction& function);

// The body of a function whose work is not built yet: raises NotImplementedError naming it.
PyObject* RaiseNotBuilt(EngineCall& call);

} // namespace qm
