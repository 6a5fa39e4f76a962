/*
 * Encodes script values and module variables for saved games, and reads them back. Writing goes
 * through ValueWriter: hasRecord decides whether a value can be encoded, then write emits it, with
 * m_open tracking the containers being written to refuse cycles and over-deep nesting. Reading
 * goes through readValue, which recurses with a depth counter and builds new Python objects.
 * ReadModuleState gathers a whole block into a SavedScriptState before RestoreModuleState imports
 * anything, so a malformed file is refused before the game changes. Every integer on disk is
 * 32-bit little-endian, through writeU32 and readU32.
 */
#include "script/ValueBridge.h"

#include "platform/Log.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <Python.h>

namespace qm {
namespace {

// Strings are read in pieces of this size, so that a length field far beyond the end of the file
// costs no more memory than the file holds.
constexpr size_t kReadChunk = 64 * 1024;

// Writes the low byte first whatever the host order, so 0x01020304 goes out as 04 03 02 01; false
// when fewer than four bytes are written.
bool writeU32(std::FILE* file, uint32_t value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 24)};
    return std::fwrite(bytes, 1, 4, file) == 4;
}

// Leaves value untouched on a short read, so callers must check the result before using it.
bool readU32(std::FILE* file, uint32_t& value) {
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4)
        return false;
    value =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

// A counted string: the length counts the NUL, and the text ends at the first NUL.
bool writeCounted(std::FILE* file, std::string_view text) {
    // Cuts at the first NUL; with none, find gives npos and the min keeps the whole text. "ab\0c"
    // is written as length 3, then "ab" and a NUL.
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    return writeU32(file, uint32_t(text.size() + 1)) &&
           std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fputc(0, file) != EOF;
}

// Reads exactly length bytes, growing the string one chunk at a time, then keeps the text before
// the first NUL; a length of 0 gives an empty string. A short read returns false with the string
// partly filled.
bool readCountedBody(std::FILE* file, uint32_t length, std::string& text) {
    text.clear();
    size_t remaining = length;
    while (remaining > 0) {
        const size_t piece = std::min(remaining, kReadChunk);
        const size_t start = text.size();
        text.resize(start + piece);
        if (std::fread(text.data() + start, 1, piece, file) != piece)
            return false;
        remaining -= piece;
    }
    text.resize(std::min(text.size(), text.find('\0')));
    return true;
}

bool readCounted(std::FILE* file, std::string& text) {
    uint32_t length;
    return readU32(file, length) && readCountedBody(file, length, text);
}

// The 8-bit text of a str (latin-1) or bytes; false for a str that latin-1 cannot hold.
bool latin1Bytes(PyObject* object, std::string& out) {
    if (PyBytes_Check(object)) {
        out.assign(PyBytes_AS_STRING(object), size_t(PyBytes_GET_SIZE(object)));
        return true;
    }
    // A str is taken only when it is stored one byte per character (every code point below 256),
    // which is exactly what latin-1 holds, so its raw data is the latin-1 text.
    if (!PyUnicode_Check(object) || PyUnicode_READY(object) < 0 ||
        PyUnicode_KIND(object) != PyUnicode_1BYTE_KIND) {
        // Clears any error from the ready check, so a refusal leaves no pending exception.
        PyErr_Clear();
        return false;
    }
    out.assign(reinterpret_cast<const char*>(PyUnicode_1BYTE_DATA(object)),
               size_t(PyUnicode_GET_LENGTH(object)));
    return true;
}

// The containers being written, outermost first: a container that holds itself has no record.
class ValueWriter {
public:
    explicit ValueWriter(std::FILE* file) : m_file(file) {}

    // Decides without writing. For a container only its depth and whether it is already open are
    // checked; its unwritable items are dropped later by writeList and writeDict.
    bool hasRecord(PyObject* value) const {
        if (PyLong_Check(value)) {
            int overflow = 0;
            const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
            // PyLong_Check matches bool too, so True and False are written as 1 and 0; an int such
            // as 2**31 fails the range test and has no record.
            return overflow == 0 && number >= INT32_MIN && number <= INT32_MAX;
        }
        if (PyFloat_Check(value) || PyBytes_Check(value))
            return true;
        if (PyUnicode_Check(value)) {
            std::string unused;
            return latin1Bytes(value, unused);
        }
        if (PyList_Check(value) || PyDict_Check(value))
            return int(m_open.size()) < kMaxValueDepth &&
                   std::find(m_open.begin(), m_open.end(), value) == m_open.end();
        return false;
    }

    // Writes the record of a value that hasRecord accepted.
    bool write(PyObject* value) {
        if (PyLong_Check(value)) {
            return writeU32(m_file, uint32_t(ValueTag::Integer)) &&
                   writeU32(m_file, uint32_t(int32_t(PyLong_AsLongLong(value))));
        }
        if (PyFloat_Check(value)) {
            // Narrowing loses precision: 0.1 is read back as 0.10000000149011612.
            const float narrowed = float(PyFloat_AS_DOUBLE(value));
            uint32_t bits;
            std::memcpy(&bits, &narrowed, sizeof bits);
            return writeU32(m_file, uint32_t(ValueTag::Float)) && writeU32(m_file, bits);
        }
        if (PyUnicode_Check(value) || PyBytes_Check(value)) {
            std::string text;
            // The result is ignored because hasRecord already found the text representable.
            latin1Bytes(value, text);
            return writeU32(m_file, uint32_t(ValueTag::String)) && writeCounted(m_file, text);
        }
        // The container stays in m_open while its items are written, so hasRecord refuses it
        // wherever it appears inside itself.
        m_open.push_back(value);
        const bool written = PyList_Check(value) ? writeList(value) : writeDict(value);
        m_open.pop_back();
        return written;
    }

private:
    bool writeList(PyObject* list) {
        // A snapshot: writing runs no script code, but the items are counted before they are written.
        std::vector<PyObject*> items;
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
            PyObject* item = PyList_GET_ITEM(list, i);
            // Items are filtered before the count is written, so the count matches the records
            // that follow: [1, None, "a"] is written as a list of 2.
            if (hasRecord(item))
                items.push_back(item);
        }
        if (!writeU32(m_file, uint32_t(ValueTag::List)) || !writeU32(m_file, uint32_t(items.size())))
            return false;
        for (PyObject* item : items) {
            if (!write(item))
                return false;
        }
        return true;
    }

    bool writeDict(PyObject* dict) {
        std::vector<std::pair<PyObject*, PyObject*>> pairs;
        Py_ssize_t position = 0;
        PyObject* key;
        PyObject* item;
        while (PyDict_Next(dict, &position, &key, &item)) {
            // A pair is dropped when either side has no record: {1: None} is written as an empty
            // dictionary.
            if (hasRecord(key) && hasRecord(item))
                pairs.emplace_back(key, item);
        }
        if (!writeU32(m_file, uint32_t(ValueTag::Dictionary)) || !writeU32(m_file, uint32_t(pairs.size())))
            return false;
        for (auto [pairKey, pairValue] : pairs) {
            // Key first, then value, the order readValue reads them in.
            if (!write(pairKey) || !write(pairValue))
                return false;
        }
        return true;
    }

    std::FILE* m_file;
    std::vector<PyObject*> m_open;
};

// Status is set to Invalid first, so every early return reports failure; only a complete value or
// the end mark changes it. depth counts the containers around this record.
PyObject* readValue(std::FILE* file, int depth, ValueRead& status) {
    status = ValueRead::Invalid;
    uint32_t tag;
    if (!readU32(file, tag))
        return nullptr;
    // A tag above 5 matches no case and reaches the final return with status Invalid.
    switch (ValueTag(tag)) {
    case ValueTag::Integer: {
        uint32_t bits;
        if (!readU32(file, bits))
            return nullptr;
        status = ValueRead::Value;
        // The bits are read as signed, so 0xFFFFFFFF becomes -1.
        return PyLong_FromLong(int32_t(bits));
    }
    case ValueTag::Float: {
        uint32_t bits;
        if (!readU32(file, bits))
            return nullptr;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        status = ValueRead::Value;
        return PyFloat_FromDouble(double(value));
    }
    case ValueTag::String: {
        std::string text;
        if (!readCounted(file, text))
            return nullptr;
        status = ValueRead::Value;
        // Every string comes back as str, including those written from bytes.
        return PyUnicode_DecodeLatin1(text.data(), Py_ssize_t(text.size()), nullptr);
    }
    case ValueTag::List:
    case ValueTag::Dictionary: {
        uint32_t count;
        // The depth test comes before any allocation, so nesting beyond kMaxValueDepth is refused
        // without recursing further.
        if (depth >= kMaxValueDepth || !readU32(file, count))
            return nullptr;
        const bool isList = ValueTag(tag) == ValueTag::List;
        // Items are appended one by one rather than preallocated: the count comes from the file.
        PyObject* container = isList ? PyList_New(0) : PyDict_New();
        if (!container)
            return nullptr;
        ValueRead itemStatus;
        for (uint32_t i = 0; i < count; ++i) {
            // An end mark inside a container also returns null here, so it rejects the whole
            // container.
            PyObject* first = readValue(file, depth + 1, itemStatus);
            if (!first) {
                Py_DECREF(container);
                return nullptr;
            }
            int failed;
            if (isList) {
                failed = PyList_Append(container, first);
            } else {
                PyObject* second = readValue(file, depth + 1, itemStatus);
                // A failed value read gives -1 without calling SetItem; the key's reference is
                // released below either way.
                failed = second ? PyDict_SetItem(container, first, second) : -1;
                Py_XDECREF(second);
            }
            Py_DECREF(first);
            if (failed < 0) {
                PyErr_Clear(); // an unhashable key: the file is not one this runtime wrote
                Py_DECREF(container);
                return nullptr;
            }
        }
        status = ValueRead::Value;
        return container;
    }
    case ValueTag::EndMark:
        status = ValueRead::EndMark;
        return nullptr;
    }
    return nullptr;
}

// Returns a new str, or null with an error set; callers clear the error.
PyObject* latin1Object(std::string_view text) {
    return PyUnicode_DecodeLatin1(text.data(), Py_ssize_t(text.size()), nullptr);
}

// Whether a module name read from a saved game names one of the game's own script modules, which
// are the only ones whose state is saved: "init" or a name with "level" in it, found in the game
// folder by the game's module finder (on sys.meta_path). Anything else (a module of the standard
// library, a path) is never imported on a saved game's word.
bool isGameModule(const std::string& name) {
    // The name rule runs first, so names it rejects never reach a finder.
    if (!IsSavedModuleName(name))
        return false;
    PyObject* metaPath = PySys_GetObject("meta_path"); // borrowed
    PyObject* nameObject = latin1Object(name);
    bool found = false;
    // Only the first finder that has is_game_module is asked; its answer decides, and a call that
    // raises counts as not found.
    for (Py_ssize_t i = 0; nameObject && metaPath && PyList_Check(metaPath) && i < PyList_GET_SIZE(metaPath);
         ++i) {
        PyObject* finder = PyList_GET_ITEM(metaPath, i);
        if (!PyObject_HasAttrString(finder, "is_game_module"))
            continue;
        PyObject* answer = PyObject_CallMethod(finder, "is_game_module", "O", nameObject);
        // PyObject_IsTrue gives -1 on error, which also counts as false.
        found = answer && PyObject_IsTrue(answer) == 1;
        Py_XDECREF(answer);
        break;
    }
    Py_XDECREF(nameObject);
    // Clears any error from the decode or the call, so the caller goes on with no pending
    // exception.
    PyErr_Clear();
    return found;
}

} // namespace

// A fresh writer starts with an empty m_open, so cycle and depth checks count from this value.
bool WriteScriptValue(PyObject* value, std::FILE* file) {
    ValueWriter writer(file);
    return writer.hasRecord(value) && writer.write(value);
}

PyObject* ReadScriptValue(std::FILE* file, ValueRead* status) {
    ValueRead ignored;
    // Without a caller's status, readValue writes into a local, so it always has somewhere to
    // report.
    PyObject* value = readValue(file, 0, status ? *status : ignored);
    if (!value)
        PyErr_Clear(); // a memory error while reading a hostile file is just a bad file
    return value;
}

bool IsSavedModuleName(std::string_view name) {
    // The match is case-sensitive: "Level1" is neither saved nor reloaded.
    return name == "init" || name.find("level") != std::string_view::npos;
}

bool IsReloadedModuleName(std::string_view name) {
    return name == "init" || name.starts_with("level");
}

bool SaveModuleState(PyObject* modules, std::FILE* file) {
    PyObject* moduleItems = PyDict_Items(modules); // a snapshot: nothing below may change the table
    if (!moduleItems) {
        PyErr_Clear();
        // Even when the snapshot fails, the closing 0 is written, giving an empty but readable
        // block.
        return writeU32(file, 0);
    }
    bool ok = true;
    // Once a write fails, ok stays false and both loops stop; the closing 0 is still attempted.
    for (Py_ssize_t m = 0; ok && m < PyList_GET_SIZE(moduleItems); ++m) {
        PyObject* pair = PyList_GET_ITEM(moduleItems, m);
        PyObject* module = PyTuple_GET_ITEM(pair, 1);
        std::string moduleName;
        if (!latin1Bytes(PyTuple_GET_ITEM(pair, 0), moduleName) || !IsSavedModuleName(moduleName) ||
            !PyModule_Check(module))
            continue;
        // The counted length includes the NUL, so it is at least 1, which lets the reader tell a
        // module name from the block's closing 0.
        ok = writeCounted(file, moduleName);
        // A snapshot of the module's variables. If it cannot be taken, an empty list is used and
        // the module is still written with its name and end mark.
        PyObject* variables = PyDict_Items(PyModule_GetDict(module));
        if (!variables) {
            PyErr_Clear();
            variables = PyList_New(0);
        }
        for (Py_ssize_t v = 0; ok && variables && v < PyList_GET_SIZE(variables); ++v) {
            PyObject* variable = PyList_GET_ITEM(variables, v);
            PyObject* value = PyTuple_GET_ITEM(variable, 1);
            std::string name;
            // Names such as "x", "_x" and "a_b" are skipped, as are callable values such as
            // functions and classes.
            if (!latin1Bytes(PyTuple_GET_ITEM(variable, 0), name) || name.size() < 2 || name[0] == '_' ||
                name[1] == '_' || PyCallable_Check(value))
                continue;
            ValueWriter writer(file);
            // A value with no record is skipped silently; otherwise the value comes before its
            // name, the order ReadModuleState expects.
            if (writer.hasRecord(value))
                ok = writer.write(value) && writeCounted(file, name);
        }
        Py_XDECREF(variables);
        // The end mark closes the module even when none of its variables was written.
        ok = ok && writeU32(file, uint32_t(ValueTag::EndMark));
    }
    Py_DECREF(moduleItems);
    // The closing 0 is written even after a failure, and the result reports either failure.
    return writeU32(file, 0) && ok;
}

// An empty state owns no references, so it needs no interpreter lock; otherwise PyGILState_Ensure
// takes the lock from whatever thread destroys it.
SavedScriptState::~SavedScriptState() {
    if (m_modules.empty())
        return;
    const PyGILState_STATE state = PyGILState_Ensure();
    clear();
    PyGILState_Release(state);
}

SavedScriptState& SavedScriptState::operator=(SavedScriptState&& other) noexcept {
    if (this != &other) {
        // The current modules move into a local that releases their references when it leaves
        // scope, after other's modules have been taken.
        SavedScriptState old(std::move(*this));
        m_modules = std::move(other.m_modules);
    }
    return *this;
}

void SavedScriptState::clear() {
    for (Module& module : m_modules) {
        for (Variable& variable : module.variables)
            Py_CLEAR(variable.value);
    }
    m_modules.clear();
}

// Each module is a counted name, then value and name pairs up to the end mark. A name length of 0
// ends the block and is the only successful exit.
bool ReadModuleState(std::FILE* file, SavedScriptState& state) {
    state.clear();
    for (;;) {
        uint32_t nameLength;
        SavedScriptState::Module module;
        if (!readU32(file, nameLength))
            break;
        if (nameLength == 0)
            return true;
        if (!readCountedBody(file, nameLength, module.name))
            break;
        // The module goes into the state before its variables, so that a cut in the middle of them
        // still releases those read.
        state.modules().push_back(std::move(module));
        std::vector<SavedScriptState::Variable>& variables = state.modules().back().variables;
        bool ended = false;
        for (;;) {
            ValueRead status;
            // An end mark closes the module; Invalid (truncation, a bad tag, or an end mark nested
            // in a container) abandons the whole block.
            PyObject* value = ReadScriptValue(file, &status);
            if (status == ValueRead::EndMark) {
                ended = true;
                break;
            }
            if (status != ValueRead::Value)
                break;
            // The value goes into state before its name is read, so a failed name read still
            // leaves the reference for clear to release.
            variables.push_back({std::string(), value});
            if (!readCounted(file, variables.back().name))
                break;
        }
        if (!ended)
            break;
    }
    // Every failure ends here: the partly read state is released, so the caller sees it empty.
    state.clear();
    return false;
}

void RestoreModuleState(const SavedScriptState& state) {
    for (const SavedScriptState::Module& saved : state.modules()) {
        // A saved game is a file from anywhere: on its word only the game's own modules are imported.
        PyObject* module = nullptr;
        // isGameModule is asked before any import, so a name from a saved game cannot make an
        // arbitrary module import.
        if (isGameModule(saved.name)) {
            PyObject* nameObject = latin1Object(saved.name);
            module = nameObject ? PyImport_Import(nameObject) : nullptr;
            Py_XDECREF(nameObject);
        }
        // A name that imports as something other than a module is dropped too, and the import's
        // reference released.
        if (!module || !PyModule_Check(module)) {
            PyErr_Clear();
            Py_XDECREF(module);
            LogVerbose(
                "saved variables of module %s dropped: it is not a module of the game that can be imported",
                saved.name.c_str());
            continue;
        }
        PyObject* dict = PyModule_GetDict(module);
        for (const SavedScriptState::Variable& variable : saved.variables) {
            PyObject* key = latin1Object(variable.name);
            // PyDict_SetItem adds its own reference, so state still owns and later releases its
            // own; a failed variable is skipped and the rest are still set.
            if (!key || PyDict_SetItem(dict, key, variable.value) < 0)
                PyErr_Clear();
            Py_XDECREF(key);
        }
        Py_DECREF(module);
    }
}

bool LoadModuleState(std::FILE* file) {
    // The state is destroyed on return, dropping its references under the interpreter lock.
    SavedScriptState state;
    if (!ReadModuleState(file, state))
        return false;
    RestoreModuleState(state);
    return true;
}

} // namespace qm
