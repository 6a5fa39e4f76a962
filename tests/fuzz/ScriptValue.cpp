// Reads a byte stream as one script-value record (the encoding of saved games). Whatever is read must
// write back and read again unchanged; nothing may crash, hang or exhaust memory on the way.
#include "script/PythonScope.h"
#include "script/ScriptHost.h"
#include "script/ValueBridge.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <Python.h>

namespace {

// The interpreter starts once per process; the host's game folder stays empty.
qm::ScriptHost& host() {
    static qm::ScriptHost* instance = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "qm-fuzz-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            std::abort();
        qm::ScriptHostOptions options;
        options.gameDir = folder;
        options.mode = qm::ScriptMode::Python3;
        options.cacheDir = folder + "/cache";
        return new qm::ScriptHost(options);
    }();
    return *instance;
}

std::string repr(PyObject* value) {
    PyObject* text = PyObject_Repr(value);
    std::string result = text ? PyUnicode_AsUTF8(text) : "<repr failed>";
    Py_XDECREF(text);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::PythonScope python(host());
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
