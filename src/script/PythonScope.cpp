#include "script/PythonScope.h"

#include "script/ScriptHost.h"

#include <Python.h>

namespace qm {

PythonScope::PythonScope(ScriptHost& host) : m_host(host), m_state(PyGILState_Ensure()) {}

PythonScope::~PythonScope() {
    // Only the scope that took the lock hands a leftover error on; inside an engine function an
    // error set is the function's result and must reach the script.
    if (m_state == PyGILState_UNLOCKED && PyErr_Occurred())
        m_host.keepScriptError();
    PyGILState_Release(static_cast<PyGILState_STATE>(m_state));
}

} // namespace qm
