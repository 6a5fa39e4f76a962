/*
 * Builds the built-in module `_quillmark`, which offers a verbose-log writer, a query of the
 * verbose setting and a dictionary of the embedded Python sources. CreateHostModule makes the
 * module from the static definition, then attaches that dictionary. On any failure it releases
 * what it made and returns null with the Python error still set.
 */
#define PY_SSIZE_T_CLEAN
#include "script/HostModule.h"

#include "platform/Log.h"
#include "script/EmbeddedPython.h"

#include <Python.h>

namespace qm {
namespace {

PyObject* hostLog(PyObject*, PyObject* args) {
    const char* text;
    if (!PyArg_ParseTuple(args, "s:log", &text))
        return nullptr;
    LogVerbose("%s", text);
    Py_RETURN_NONE;
}

PyObject* hostVerbose(PyObject*, PyObject*) {
    return PyBool_FromLong(IsVerbose());
}

PyMethodDef g_methods[] = {
    {"log", &hostLog, METH_VARARGS, nullptr},
    {"verbose", &hostVerbose, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef g_module = {
    PyModuleDef_HEAD_INIT, "_quillmark", nullptr, -1, g_methods, nullptr, nullptr, nullptr, nullptr,
};

PyObject* embeddedSources() {
    PyObject* sources = PyDict_New();
    if (!sources)
        return nullptr;
    for (const EmbeddedPythonSource& file : EmbeddedPythonSources()) {
        // "y#" passes the source as bytes with an explicit length, so embedded nul bytes survive;
        // PY_SSIZE_T_CLEAN makes that length a Py_ssize_t.
        PyObject* entry = Py_BuildValue("(Osy#)", file.isPackage ? Py_True : Py_False, file.path, file.source,
                                        Py_ssize_t(file.size));
        // The dictionary does not take the entry's reference, hence the decref after; a repeated
        // module name replaces the earlier entry.
        if (!entry || PyDict_SetItemString(sources, file.module, entry) < 0) {
            Py_XDECREF(entry);
            Py_DECREF(sources);
            return nullptr;
        }
        Py_DECREF(entry);
    }
    return sources;
}

} // namespace

PyObject* CreateHostModule() {
    PyObject* module = PyModule_Create(&g_module);
    if (!module)
        return nullptr;
    PyObject* sources = embeddedSources();
    // PyModule_AddObject takes the reference only on success, so the dictionary is released here
    // on failure.
    if (!sources || PyModule_AddObject(module, "embedded_sources", sources) < 0) {
        Py_XDECREF(sources);
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}

} // namespace qm
