#pragma once

#include "script/PythonFwd.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// One argument of a marshalled script call: an integer, an 8-bit (latin-1) string or a Python object.
// The kind goes with the value, so a call never squeezes a pointer into an integer word; the format
// character of the call ("i", "s", "O") names the same kind.
class ScriptArg {
public:
    enum class Kind { Integer, String, Object };

    ScriptArg(int32_t value) : m_kind(Kind::Integer), m_integer(value) {}
    ScriptArg(const char* text) : m_kind(Kind::String), m_text(text ? text : "") {}
    ScriptArg(std::string_view text) : m_kind(Kind::String), m_text(text) {}
    ScriptArg(const std::string& text) : m_kind(Kind::String), m_text(text) {}
    // Borrowed: the caller keeps the object alive until CallScript returns. Null stands for None.
    ScriptArg(PyObject* object) : m_kind(Kind::Object), m_object(object) {}

    Kind kind() const { return m_kind; }
    int32_t integer() const { return m_integer; }
    const std::string& text() const { return m_text; }
    PyObject* object() const { return m_object; }

    // The format character that belongs to this kind of argument.
    char formatChar() const { return m_kind == Kind::Integer ? 'i' : m_kind == Kind::String ? 's' : 'O'; }

private:
    Kind m_kind;
    int32_t m_integer = 0;
    std::string m_text;
    PyObject* m_object = nullptr;
};

} // namespace qm
