/*
 * Converts Python objects into trace values for trace lines. Both entry points first move any
 * pending exception into a KeepError guard, then run the recursive convert, which clears its own
 * failures. They get the exception back when the guard is destroyed.
 */
#include "script/ScriptTrace.h"

#include <Python.h>

namespace qm {
namespace {

// Lists and tuples nested deeper than this become null, so a list that contains itself still ends.
constexpr int kMaxTraceDepth = 16;

TraceValue convert(PyObject* object, int depth) {
    if (!object || object == Py_None)
        return nullptr;
    if (PyLong_Check(object)) {
        int overflow = 0;
        const long long value = PyLong_AsLongLongAndOverflow(object, &overflow);
        // A value outside the long long range sets overflow and gives null rather than a clipped
        // number; -1 is an error only when an exception is set.
        if (overflow || (value == -1 && PyErr_Occurred())) {
            PyErr_Clear();
            return nullptr;
        }
        return int64_t(value);
    }
    if (PyFloat_Check(object))
        return PyFloat_AS_DOUBLE(object);
    if (PyBytes_Check(object))
        return std::string(PyBytes_AS_STRING(object), size_t(PyBytes_GET_SIZE(object)));
    if (PyUnicode_Check(object)) {
        // Text that latin-1 cannot hold is written as its UTF-8 bytes read as latin-1: still readable.
        PyObject* bytes = PyUnicode_AsLatin1String(object);
        if (!bytes) {
            PyErr_Clear();
            bytes = PyUnicode_AsEncodedString(object, "utf-8", "backslashreplace");
        }
        if (!bytes) {
            PyErr_Clear();
            return nullptr;
        }
        std::string text(PyBytes_AS_STRING(bytes), size_t(PyBytes_GET_SIZE(bytes)));
        Py_DECREF(bytes);
        return text;
    }
    if ((PyList_Check(object) || PyTuple_Check(object)) && depth < kMaxTraceDepth) {
        TraceValue::List items;
        // For a list or tuple, PySequence_Fast returns the object itself with a new reference,
        // which is released after the items are read.
        PyObject* sequence = PySequence_Fast(object, "");
        if (!sequence) {
            PyErr_Clear();
            return nullptr;
        }
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(sequence); ++i)
            items.push_back(convert(PySequence_Fast_GET_ITEM(sequence, i), depth + 1));
        Py_DECREF(sequence);
        return items;
    }
    return nullptr;
}

// Keeps the caller's pending exception (an engine function that failed) across the conversion.
class KeepError {
public:
    KeepError() { PyErr_Fetch(&m_type, &m_value, &m_traceback); }
    ~KeepError() { PyErr_Restore(m_type, m_value, m_traceback); }

private:
    PyObject* m_type;
    PyObject* m_value;
    PyObject* m_traceback;
};

} // namespace

TraceValue TraceValueOf(PyObject* object) {
    KeepError keep;
    return convert(object, 0);
}

std::vector<TraceValue> TraceArgsOf(PyObject* tuple) {
    KeepError keep;
    std::vector<TraceValue> args;
    // A null or non-tuple argument gives an empty list.
    if (tuple && PyTuple_Check(tuple)) {
        for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(tuple); ++i)
            args.push_back(convert(PyTuple_GET_ITEM(tuple, i), 0));
    }
    return args;
}

} // namespace qm
