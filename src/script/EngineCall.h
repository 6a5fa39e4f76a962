#pragma once

#include "script/PythonFwd.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class ScriptHost;
struct EngineFunction;
enum class ScriptMode;

// One argument of an engine function after conversion.
struct EngineValue {
    enum class Kind { Missing, Integer, Real, String, Object };
    Kind kind = Kind::Missing;
    int32_t integer = 0;
    float real = 0.0f;
    std::string text;           // the string's latin-1 bytes
    PyObject* object = nullptr; // borrowed from the argument tuple
};

// The arguments of one engine function call, converted by the function's format:
//   "s"  a str, sent to engine code as its latin-1 bytes (bytes and bytearray pass as they are)
//   "i"  an int (bools too) in the signed 32-bit range; in legacy mode a float is also accepted
//        and truncated, as the scripts' original interpreter did
//   "f"  any real number, narrowed to a 32-bit float
//   "O"  any object
//   "|"  the arguments after it may be left out
// A wrong count or type raises the interpreter's TypeError (or OverflowError, UnicodeEncodeError)
// naming the function, which reaches the script.
class EngineArgs {
public:
    static constexpr size_t kCapacity = 16;

    // Converts the tuple `args`; false with a Python exception set when it does not fit `format`.
    bool convert(const char* function, const char* format, PyObject* args, ScriptMode mode);

    size_t given() const { return m_given; }
    bool has(size_t index) const { return index < m_given; }
    const EngineValue& operator[](size_t index) const { return m_values[index]; }

private:
    std::array<EngineValue, kCapacity> m_values;
    size_t m_given = 0;
};

// What an engine function's body works with: its table entry, the host and the converted arguments.
class EngineCall {
public:
    EngineCall(const EngineFunction& function, ScriptHost& host, PyObject* args)
        : m_function(function), m_host(host), m_args(args) {}

    // Converts the arguments by the function's format (functions without a format accept any).
    bool parse();

    const EngineFunction& function() const { return m_function; }
    ScriptHost& host() const { return m_host; }
    PyObject* args() const { return m_args; }

    bool has(size_t index) const { return m_values.has(index); }
    int32_t integer(size_t index, int32_t fallback = 0) const {
        return has(index) ? m_values[index].integer : fallback;
    }
    float real(size_t index) const { return m_values[index].real; }
    const std::string& text(size_t index) const { return m_values[index].text; }
    PyObject* object(size_t index) const { return has(index) ? m_values[index].object : nullptr; }

    // Results, as new references: None, an int, a str decoded from latin-1 bytes.
    static PyObject* None();
    static PyObject* Integer(int32_t value);
    static PyObject* Text(std::string_view latin1);

private:
    const EngineFunction& m_function;
    ScriptHost& m_host;
    PyObject* m_args;
    EngineArgs m_values;
};

} // namespace qm
