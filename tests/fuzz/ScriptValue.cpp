// Reads a byte stream as one script-value record (the encoding of saved games). Whatever is read must
// write back and read again unchanged; nothing may crash, hang or exhaust memory on the way.
#include "script/PythonScope.h"
#include "script/ScriptHost.h"
#include "script/ValueBridge.h"
#include "support/FuzzScriptHost.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <Python.h>

namespace {

std::string repr(PyObject* value) {
    PyObject* text = PyObject_Repr(value);
    std::string result = text ? PyUnicode_AsUTF8(text) : "<repr failed>";
    Py_XDECREF(text);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::PythonScope python(qm::fuzz::FuzzScriptHost());
    if (size == 0)
        return 0; // fmemopen cannot open an empty buffer
    std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    PyObject* value = qm::ReadScriptValue(in);
    std::fclose(in);
    if (!value)
        return 0;

    char* bytes = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&bytes, &length);
    const bool written = qm::WriteScriptValue(value, out);
    std::fclose(out);
    if (!written)
        std::abort(); // a value that was read has a record
    std::FILE* again = fmemopen(bytes, length, "rb");
    PyObject* copy = qm::ReadScriptValue(again);
    std::fclose(again);
    if (!copy || repr(copy) != repr(value))
        std::abort();
    Py_DECREF(copy);
    Py_DECREF(value);
    std::free(bytes);
    return 0;
}
