/*
 * Tests the Python "engine" module: its public names in table order, the "not built yet" reply of
 * unbuilt functions, argument-count errors that reach scripts, and the conversion of Python
 * arguments by format string. The describe helper runs one conversion through EngineArgs and turns
 * either the converted values or the raised exception into one line of text. That way each case in
 * the table is a single string compare. All tests share the ScriptTestHost, and TearDown requires
 * that no script error was reported.
 */
#include "script/EngineModule.h"

#include "script/EngineCall.h"
#include "script/PythonScope.h"
#include "script/ScriptTestHost.h"

#include <set>
#include <string>

#include <Python.h>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

class EngineModuleTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(scripts.takeErrors().empty()); }
    ScriptTestHost& scripts = ScriptTestHost::Get();
};

TEST_F(EngineModuleTest, TheModuleHoldsThe77NamesInMethodTableOrder) {
    const char* expected =
        "['DirectSetxy', 'KillTimer', 'SetTimer', 'IsFileExist', 'AddHero', 'ReloadBase', 'AddCursor', "
        "'LoadBack', 'LoadMask', 'LoadLevel', 'AddVisible', 'AddActive', 'AddPassive', 'AddStable', "
        "'AddAnim', "
        "'AddPortal', 'AddToolbar', 'AddTool', 'Show', 'Hide', 'Clear', 'AStart', 'AStartW', 'AStop', "
        "'StopHero', 'Goto', 'Goto1', 'GotoPortal', 'Setxy', 'SetFocus', 'SetRadius', 'Primary', 'Link', "
        "'Unlink', 'Exit', 'Addtol', 'Remtol', 'SetCursor', 'SetCursorPos', 'ChangeCursor', 'GetTool', "
        "'ChangeZ', 'BShift', 'Block', 'StartMusic', 'SetStable', 'RetGame', 'CallMenu', 'GetToolBound', "
        "'IncTool', 'DoScreenshot', 'Save', 'Load', 'NewGame', 'GetState', 'SetWParam', 'GetOption', "
        "'SetOption', 'Test', 'ObjZ', 'Connect', 'GetList', 'SetToolbar', 'SetReverb', 'SetMult', "
        "'StartAvi', "
        "'PlaySound', 'SetLink', 'SetSurfaces', 'SetSurface', 'GetColNum', 'GetShift', 'SetCamera', "
        "'GetHeroes', 'AnimGamma', 'SetAnimFPS', 'AnimPause']";
    // vars() keeps insertion order, so the public names follow the method table. The slice to 77
    // keeps any public names added to the module later out of the comparison.
    EXPECT_EQ(scripts.repr("engine", "[name for name in vars() if not name.startswith('_')][:77]"), expected);
}

// Every function runs the common steps, so one that is not built yet still checks its arguments and
// counts the call before it says so.
TEST_F(EngineModuleTest, FunctionsNotBuiltYetSaySoByName) {
    // _arguments builds one sample value per required format letter, meaning the letters before
    // "|". For example, "sii|i" gives ['x', 0, 0], and an empty format gives no arguments.
    scripts.exec("engine", "def _arguments(fmt):\n"
                           "    values = {'s': 'x', 'i': 0, 'f': 0.0, 'O': []}\n"
                           "    return [values[c] for c in (fmt or '').split('|')[0]]\n");
    // The functions that act on the display, the levels, the animations, the heroes and the game's state
    // are built, and do nothing before the display and the game exist.
    const std::set<std::string> built = {
        "Test",       "AddStable", "ChangeCursor", "SetStable",  "DirectSetxy",  "ObjZ",
        "Show",       "Hide",      "Clear",        "SetToolbar", "Addtol",       "Remtol",
        "GetTool",    "IncTool",   "GetToolBound", "SetCursor",  "SetCursorPos", "SetCamera",
        "AnimGamma",  "GetShift",  "DoScreenshot", "LoadLevel",  "LoadBack",     "LoadMask",
        "AddVisible", "AddActive", "AddPassive",   "AddAnim",    "AddPortal",    "AddCursor",
        "AddToolbar", "AddTool",   "AStart",       "AStartW",    "AStop",        "AnimPause",
        "SetAnimFPS", "SetMult",   "ChangeZ",      "Connect",    "GetList",      "GetColNum",
        "SetFocus",   "BShift",    "Block",        "Exit",       "NewGame",      "CallMenu",
        "RetGame",    "GetState",  "SetWParam",    "GetOption",  "SetOption",    "SetSurfaces",
        "SetSurface", "AddHero",   "ReloadBase",   "Goto",       "Goto1",        "GotoPortal",
        "Setxy",      "StopHero",  "SetRadius",    "Primary",    "Link",         "Unlink",
        "SetLink",    "GetHeroes", "PlaySound",    "StartMusic", "SetReverb",    "StartAvi",
        "SetTimer",   "KillTimer", "IsFileExist",  "Save",       "Load"};
    for (const EngineFunction& function : EngineFunctionTable()) {
        if (built.count(function.name))
            continue;
        // A null format becomes "", so _arguments receives '' and the call passes no arguments.
        const std::string format = function.format ? function.format : "";
        ScriptHost& host = scripts.host();
        host.engineCallCount = 0;
        // For a function Foo with format "si", the text evaluated is (lambda f: (lambda:
        // f(*_arguments('si')))())(Foo). Its repr is compared with the "<error: ...>" text below.
        const std::string outcome = scripts.repr("engine", "(lambda f: (lambda: f(*_arguments('" + format +
                                                               "')))())(" + function.name + ")");
        EXPECT_EQ(outcome, std::string("<error: engine.") + function.name + " is not built yet>")
            << function.name;
        // The count shows that counted functions are counted before they report being unbuilt, and
        // that uncounted ones are left alone.
        EXPECT_EQ(host.engineCallCount, function.counted == Counted::Yes ? 1 : 0) << function.name;
    }
    // A function without a format accepts any arguments.
    EXPECT_EQ(scripts.repr("engine", "Exit(1, 2)"), "None");
    EXPECT_EQ(scripts.repr("engine", "Test(3)"), "None");
}

// The TypeError from the argument check is raised inside the script, where try/except can catch
// it. lastResult then holds the message that Click returned.
TEST_F(EngineModuleTest, AWrongArgumentListReachesTheScript) {
    const std::string level = UniqueModuleName("levelBadArgs");
    scripts.loadModule(level, "import engine\n"
                              "def Click(x, y):\n"
                              "    try:\n"
                              "        engine.LoadLevel('street')\n"
                              "    except TypeError as error:\n"
                              "        return str(error)\n");
    ScriptHost& host = scripts.host();
    host.engineCallCount = 0;
    host.CallScript("Click", "ii", 0, 0);
    PythonScope python(host);
    ASSERT_NE(host.lastResult(), nullptr);
    EXPECT_STREQ(PyUnicode_AsUTF8(host.lastResult()), "LoadLevel() takes exactly 2 arguments (1 given)");
    EXPECT_EQ(host.engineCallCount, 0) << "a call that fails its arguments is not counted";
}

// One converted argument list, written as "i:5 s:<hex bytes> f:0.5 O:<type>" or "<Error>: message".
std::string describe(const char* format, const char* arguments, ScriptMode mode) {
    // The argument text is evaluated with the builtins as globals, which gives the tuple passed to
    // convert. Broken test text yields "bad test arguments" instead of a conversion result.
    PyObject* args = PyRun_String(arguments, Py_eval_input, PyEval_GetBuiltins(), nullptr);
    if (!args)
        return "bad test arguments";
    EngineArgs converted;
    std::string out;
    // "F" is the function name used in the error messages, which is why the expected texts read
    // "F() takes ...".
    if (!converted.convert("F", format, args, mode)) {
        PyObject *type, *value, *traceback;
        // PyErr_Fetch takes the pending exception and clears it, so the next case starts with no
        // error set. The text combines the exception's type name and its str form.
        PyErr_Fetch(&type, &value, &traceback);
        PyObject* message = PyObject_Str(value);
        out = std::string(reinterpret_cast<PyTypeObject*>(type)->tp_name) + ": " + PyUnicode_AsUTF8(message);
        Py_XDECREF(message);
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
    } else {
        // given() counts only the arguments actually passed, so the format "|ss" with () produces
        // an empty string.
        for (size_t i = 0; i < converted.given(); ++i) {
            const EngineValue& v = converted[i];
            char buffer[32];
            switch (v.kind) {
            case EngineValue::Kind::Integer:
                out += "i:" + std::to_string(v.integer);
                break;
            case EngineValue::Kind::Real:
                std::snprintf(buffer, sizeof buffer, "f:%g", double(v.real));
                out += buffer;
                break;
            case EngineValue::Kind::String:
                out += "s:";
                // Iterating as unsigned char prints a byte such as 0xe9 as "e9" rather than as a
                // negative value.
                for (unsigned char c : v.text) {
                    std::snprintf(buffer, sizeof buffer, "%02x", c);
                    out += buffer;
                }
                break;
            case EngineValue::Kind::Object:
                out += std::string("O:") + Py_TYPE(v.object)->tp_name;
                break;
            case EngineValue::Kind::Missing:
                out += "missing";
                break;
            }
            out += ' ';
        }
        // Removes the space added after the last value.
        if (!out.empty())
            out.pop_back();
    }
    // Releases the tuple that PyRun_String returned as a new reference.
    Py_DECREF(args);
    return out;
}

TEST_F(EngineModuleTest, ArgumentsAreConvertedByTheFormat) {
    const ScriptMode py3 = ScriptMode::Python3;
    const ScriptMode legacy = ScriptMode::Legacy;
    // A "|" starts the optional arguments, so "sii|i" takes 3 to 4 values, and the counts in the
    // expected errors follow from that. In Legacy mode floats truncate toward zero, so 2.9 and
    // -2.9 become 2 and -2. In Python3 mode floats are refused.
    const struct {
        const char* format;
        const char* arguments;
        ScriptMode mode;
        const char* expected;
    } cases[] = {
        {"sii|i", "('ab', 1, -2)", py3, "s:6162 i:1 i:-2"},
        {"sii|i", "('ab', 1, -2, 3)", py3, "s:6162 i:1 i:-2 i:3"},
        {"sii|i", "('ab',)", py3, "TypeError: F() takes at least 3 arguments (1 given)"},
        {"sii|i", "('ab', 1, 2, 3, 4)", py3, "TypeError: F() takes at most 4 arguments (5 given)"},
        {"s", "()", py3, "TypeError: F() takes exactly 1 argument (0 given)"},
        {"|ss", "()", py3, ""},
        {"O|OO", "([1],)", py3, "O:list"},
        // Strings reach engine code as latin-1 bytes.
        {"s", "('caf\\xe9',)", py3, "s:636166e9"},
        {"s", "(b'\\xff\\x01',)", py3, "s:ff01"},
        // The legacy scripts' unicode text is a str too: the same bytes reach the engine.
        {"s", "(__import__('quillmark_legacy.strings').strings.make_unicode('caf\\xe9'),)", legacy,
         "s:636166e9"},
        {"s", "('\\u0101',)", py3,
         "UnicodeEncodeError: 'latin-1' codec can't encode character '\\u0101' in "
         "position 0: ordinal not in range(256)"},
        {"s", "('a\\x00b',)", py3, "ValueError: embedded null character"},
        {"s", "(5,)", py3, "TypeError: F() argument 1 must be str, not int"},
        // Integers: bools are ints, the range is 32 bits, floats only in legacy scripts.
        {"i", "(True,)", py3, "i:1"},
        {"i", "(2**31,)", py3, "OverflowError: signed integer is greater than maximum"},
        {"i", "(-2**31 - 1,)", legacy, "OverflowError: signed integer is less than minimum"},
        {"i", "('5',)", py3, "TypeError: 'str' object cannot be interpreted as an integer"},
        {"i", "(2.9,)", py3, "TypeError: 'float' object cannot be interpreted as an integer"},
        {"ii", "(2.9, -2.9)", legacy, "i:2 i:-2"},
        {"i", "(1e300,)", legacy, "OverflowError: signed integer is greater than maximum"},
        {"f", "(1, 0.1)", py3, "TypeError: F() takes exactly 1 argument (2 given)"},
        {"ff", "(1, 0.1)", py3, "f:1 f:0.1"},
        {"f", "('x',)", py3, "TypeError: must be real number, not str"},
    };
    // One scope covers the whole loop, because describe calls the Python C API directly.
    PythonScope python(scripts.host());
    for (const auto& c : cases)
        EXPECT_EQ(describe(c.format, c.arguments, c.mode), c.expected) << c.format << " " << c.arguments;
}

} // namespace
} // namespace qm::test
