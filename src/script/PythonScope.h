#pragma once

namespace qm {

class ScriptHost;

// Holds the interpreter lock for the code inside it. Engine code on the main thread uses it to touch
// Python objects (module dictionaries, lastResult, saved values); on the script thread, which holds
// the lock whenever it runs, it costs nothing. Scopes nest.
//
// An error that main-thread Python work leaves set when the outermost scope ends is kept by the host
// and reported at the next hand-over, as every script error is.
class PythonScope {
public:
    explicit PythonScope(ScriptHost& host);
    ~PythonScope();
    PythonScope(const PythonScope&) = delete;
    PythonScope& operator=(const PythonScope&) = delete;

private:
    ScriptHost& m_host;
    int m_state; // PyGILState_STATE of the acquisition
};

} // namespace qm
