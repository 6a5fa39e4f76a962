/*
 * Turns the argument tuple of an engine-function call into fixed C++ values, driven by a format
 * string, and builds the Python objects that function bodies return. EngineCall::parse passes its
 * entry's format, the tuple and the host's script mode to EngineArgs::convert. That method counts
 * the required and optional letters, checks the tuple's size, then converts each given item into
 * its slot with convertInteger or convertString. Every failing path returns false with a Python
 * exception set, so the caller only has to return null.
 */
#include "script/EngineCall.h"

#include "script/EngineModule.h"
#include "script/ScriptHost.h"

#include <cmath>
#include <cstring>

#include <Python.h>

namespace qm {
namespace {

// Gives the suffix for the count messages, so 1 yields "1 argument" and 0 or 2 yield "arguments".
const char* plural(size_t count) {
    return count == 1 ? "" : "s";
}

// Floats pass only in legacy mode and are truncated toward zero, so 3.9 gives 3 and -2.7 gives -2.
// Ints beyond long long are clamped to the INT64 bounds, so the one 32-bit check below reports
// overflow with the right sign.
bool convertInteger(PyObject* item, ScriptMode mode, int32_t& out) {
    long long value;
    if (PyFloat_Check(item)) {
        if (mode != ScriptMode::Legacy) {
            PyErr_SetString(PyExc_TypeError, "'float' object cannot be interpreted as an integer");
            return false;
        }
        const double real = PyFloat_AS_DOUBLE(item);
        if (std::isnan(real)) {
            PyErr_SetString(PyExc_ValueError, "cannot convert float NaN to integer");
            return false;
        }
        const double truncated = std::trunc(real);
        // A double outside long long cannot be cast safely, so it is clamped first; ±1e18 still
        // lies far outside int32 and is rejected below. Infinity lands here too.
        value = truncated < -1e18  ? INT64_MIN
                : truncated > 1e18 ? INT64_MAX
                                   : static_cast<long long>(truncated);
    } else {
        int overflow = 0;
        value = PyLong_AsLongLongAndOverflow(item, &overflow);
        // -1 is also a real value, so only PyErr_Occurred marks a failure, such as the TypeError
        // that a str argument gives.
        if (value == -1 && PyErr_Occurred())
            return false;
        if (overflow)
            value = overflow > 0 ? INT64_MAX : INT64_MIN;
    }
    // For example, 2147483648 raises OverflowError "greater than maximum".
    if (value > INT32_MAX || value < INT32_MIN) {
        PyErr_SetString(PyExc_OverflowError, value > 0 ? "signed integer is greater than maximum"
                                                       : "signed integer is less than minimum");
        return false;
    }
    out = int32_t(value);
    return true;
}

// A str is encoded to latin-1; a character above U+00FF fails with the encode error already set.
// Any other type returns false with no exception, so the caller can raise a TypeError that names
// the type.
bool convertString(PyObject* item, std::string& out) {
    if (PyUnicode_Check(item)) {
        PyObject* bytes = PyUnicode_AsLatin1String(item);
        if (!bytes)
            return false;
        out.assign(PyBytes_AS_STRING(bytes), size_t(PyBytes_GET_SIZE(bytes)));
        Py_DECREF(bytes);
    } else if (PyBytes_Check(item)) {
        out.assign(PyBytes_AS_STRING(item), size_t(PyBytes_GET_SIZE(item)));
    } else if (PyByteArray_Check(item)) {
        out.assign(PyByteArray_AS_STRING(item), size_t(PyByteArray_GET_SIZE(item)));
    } else {
        return false;
    }
    // Engine code takes C strings: a NUL inside would silently cut the name.
    if (out.find('\0') != std::string::npos) {
        PyErr_SetString(PyExc_ValueError, "embedded null character");
        return false;
    }
    return true;
}

} // namespace

// The first pass counts letters, skipping '|'. For "sii|i" required is 3 and total is 4. Two given
// yields "takes at least 3 arguments (2 given)", five yields "at most 4", and "exactly" is used
// when nothing is optional.
bool EngineArgs::convert(const char* function, const char* format, PyObject* args, ScriptMode mode) {
    size_t required = 0;
    size_t total = 0;
    bool optional = false;
    for (const char* c = format; *c; ++c) {
        if (*c == '|') {
            optional = true;
            continue;
        }
        ++total;
        if (!optional)
            ++required;
    }
    const size_t given = size_t(PyTuple_GET_SIZE(args));
    // A format longer than the 16 fixed slots is an error in the table, so it raises SystemError
    // rather than TypeError.
    if (total > kCapacity) {
        PyErr_Format(PyExc_SystemError, "%s(): format \"%s\" has too many arguments", function, format);
        return false;
    }
    if (given < required || given > total) {
        const char* bound = required == total ? "exactly" : given < required ? "at least" : "at most";
        const size_t expected = given < required ? required : total;
        PyErr_Format(PyExc_TypeError, "%s() takes %s %zu argument%s (%zu given)", function, bound, expected,
                     plural(expected), given);
        return false;
    }

    m_given = given;
    size_t index = 0;
    // The loop stops at the given count, so format letters past the last given argument are never
    // read.
    for (const char* c = format; *c && index < given; ++c) {
        if (*c == '|')
            continue;
        PyObject* item = PyTuple_GET_ITEM(args, Py_ssize_t(index));
        EngineValue& value = m_values[index];
        const char* expected = nullptr;
        switch (*c) {
        case 'i':
            value.kind = EngineValue::Kind::Integer;
            if (!convertInteger(item, mode, value.integer))
                return false;
            break;
        case 'f': {
            value.kind = EngineValue::Kind::Real;
            // Ints and objects with __float__ are accepted as well; -1.0 is a valid value, so an
            // error is told apart only by PyErr_Occurred.
            const double real = PyFloat_AsDouble(item);
            if (real == -1.0 && PyErr_Occurred())
                return false;
            value.real = float(real);
            break;
        }
        case 's':
            value.kind = EngineValue::Kind::String;
            if (!convertString(item, value.text)) {
                // An exception here is the latin-1 encode error; no exception means the type was
                // wrong.
                if (PyErr_Occurred())
                    return false;
                expected = "str";
            }
            break;
        case 'O':
            value.kind = EngineValue::Kind::Object;
            // No reference is taken, so the pointer is valid only while the argument tuple lives,
            // which is for the call.
            value.object = item;
            break;
        default:
            PyErr_Format(PyExc_SystemError, "%s(): bad format character '%c'", function, *c);
            return false;
        }
        if (expected) {
            PyErr_Format(PyExc_TypeError, "%s() argument %zu must be %s, not %.50s", function, index + 1,
                         expected, Py_TYPE(item)->tp_name);
            return false;
        }
        ++index;
    }
    return true;
}

bool EngineCall::parse() {
    // Without a format, m_given stays 0, so has() is false for every index and the accessors
    // return their fallbacks.
    if (!m_function.format)
        return true;
    return m_values.convert(m_function.name, m_function.format, m_args, m_host.mode());
}

PyObject* EngineCall::None() {
    return Py_NewRef(Py_None);
}

PyObject* EngineCall::Integer(int32_t value) {
    return PyLong_FromLong(value);
}

PyObject* EngineCall::Text(std::string_view latin1) {
    // Each byte decodes to one code point, so any bytes decode, and the result round-trips with
    // convertString.
    return PyUnicode_DecodeLatin1(latin1.data(), Py_ssize_t(latin1.size()), nullptr);
}

} // namespace qm
