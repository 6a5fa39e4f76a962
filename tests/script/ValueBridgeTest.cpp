/*
 * Checks the binary records that WriteScriptValue produces and ReadScriptValue parses. The covered
 * values are integers, floats, strings, lists and dicts, and values that have no record are
 * skipped. Malformed input reads as null with a ValueRead status. Further tests check the
 * module-state block written by SaveModuleState and, through the shared host, the path of saving,
 * reloading and loading script state. Memory-backed FILE streams are used instead of files, and
 * small helpers build the expected bytes.
 */
#include "script/ValueBridge.h"

#include "script/PythonScope.h"
#include "script/ScriptTestHost.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <Python.h>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

// Bytes written to a memory stream.
class MemoryWriter {
public:
    // open_memstream keeps m_data and m_size up to date on each flush, so bytes() flushes before
    // it copies.
    MemoryWriter() : m_file(open_memstream(&m_data, &m_size)) {}
    ~MemoryWriter() {
        if (m_file)
            std::fclose(m_file);
        // After fclose the memstream buffer belongs to the caller, so it is freed here, after the
        // close.
        std::free(m_data);
    }
    std::FILE* file() { return m_file; }
    std::string bytes() {
        std::fflush(m_file);
        return std::string(m_data, m_size);
    }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
    std::FILE* m_file;
};

// A stream that reads the given bytes.
class MemoryReader {
public:
    // m_bytes is declared before m_file, so the string is already built when fmemopen receives its
    // buffer.
    explicit MemoryReader(std::string bytes)
        : m_bytes(std::move(bytes)), m_file(fmemopen(m_bytes.empty() ? nullptr : m_bytes.data(),
                                                     std::max<size_t>(m_bytes.size(), 1), "rb")) {
        // Given a null buffer, fmemopen allocates its own; reading that single byte leaves the
        // stream at end of file.
        if (m_bytes.empty())
            std::fgetc(m_file); // an empty stream: fmemopen cannot make one of size 0
    }
    ~MemoryReader() { std::fclose(m_file); }
    std::FILE* file() { return m_file; }

private:
    std::string m_bytes;
    std::FILE* m_file;
};

// Little-endian words and counted strings, to describe expected bytes readably.
std::string word(uint32_t value) {
    // Example: word(0x3F000000) gives the bytes 00 00 00 3f.
    return {char(value & 0xFF), char(value >> 8 & 0xFF), char(value >> 16 & 0xFF), char(value >> 24 & 0xFF)};
}
std::string counted(const std::string& text) {
    // The count includes the terminating NUL, so counted("ab") is 03 00 00 00 61 62 00.
    return word(uint32_t(text.size() + 1)) + text + '\0';
}
// Tag 0 followed by the value in two's complement, so integer(-2) ends with fe ff ff ff.
std::string integer(int32_t value) {
    return word(0) + word(uint32_t(value));
}
std::string string(const std::string& text) {
    return word(2) + counted(text);
}

// Comparing hex strings makes a failure show the differing bytes. The 4-byte buffer holds two
// digits, a space and the NUL.
std::string hex(const std::string& bytes) {
    std::string out;
    char buffer[4];
    for (unsigned char c : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02x ", c);
        out += buffer;
    }
    return out;
}

class ValueBridgeTest : public testing::Test {
protected:
    // Every test must leave no script error report behind.
    void TearDown() override { EXPECT_TRUE(scripts.takeErrors().empty()); }

    // A new reference to the value of a Python expression.
    PyObject* eval(const std::string& expression) {
        // A fresh dictionary that holds only the builtins keeps evaluation away from the
        // namespaces of the shared host. On failure the result is null.
        PyObject* globals = PyDict_New();
        PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
        PyObject* value = PyRun_String(expression.c_str(), Py_eval_input, globals, globals);
        Py_DECREF(globals);
        if (!value) {
            PyErr_Print();
            ADD_FAILURE() << "cannot evaluate " << expression;
        }
        return value;
    }

    std::string repr(PyObject* value) {
        if (!value)
            return "<null>";
        PyObject* text = PyObject_Repr(value);
        std::string result = PyUnicode_AsUTF8(text);
        Py_DECREF(text);
        return result;
    }

    // Writes the value of an expression; returns whether it had a record, with the bytes.
    bool encode(const std::string& expression, std::string& bytes) {
        PyObject* value = eval(expression);
        MemoryWriter writer;
        const bool written = WriteScriptValue(value, writer.file());
        bytes = writer.bytes();
        Py_XDECREF(value);
        return written;
    }

    ScriptTestHost& scripts = ScriptTestHost::Get();
    // Holds the interpreter scope for the fixture's whole lifetime. It is declared after scripts
    // because member initialisation follows declaration order.
    PythonScope python{scripts.host()};
};

TEST_F(ValueBridgeTest, RecordsHaveTheStoredLayout) {
    // The tags are 0 integer, 1 float (the single-precision bits, so 0.5 is 0x3F000000), 2 counted
    // string, 3 list with its count, and 4 dict with its pair count. Text is written one byte per
    // character, and a bytes object is written as it is.
    const struct {
        const char* expression;
        std::string bytes;
    } cases[] = {
        {"5", integer(5)},
        {"-2", integer(-2)},
        {"True", integer(1)},
        {"0.5", word(1) + word(0x3F000000)},
        {"'ab'", string("ab")},
        {"'caf\\xe9'", string("caf\xe9")},
        {"b'\\xff'", string("\xff")},
        {"'a\\x00b'", string("a")}, // the text ends at its first NUL
        {"[]", word(3) + word(0)},
        {"[1, 'x']", word(3) + word(2) + integer(1) + string("x")},
        {"{1: [2]}", word(4) + word(1) + integer(1) + word(3) + word(1) + integer(2)},
        // Items without a record are left out, and the count says what was written.
        {"[1, None, (2,), 2**31, 3]", word(3) + word(2) + integer(1) + integer(3)},
        {"{1: None, 'k': 2, (3,): 4}", word(4) + word(1) + string("k") + integer(2)},
    };
    for (const auto& c : cases) {
        std::string bytes;
        EXPECT_TRUE(encode(c.expression, bytes)) << c.expression;
        EXPECT_EQ(hex(bytes), hex(c.bytes)) << c.expression;
    }
}

TEST_F(ValueBridgeTest, ValuesWithoutARecordWriteNothing) {
    // None, tuples, integers outside the signed 32-bit range, characters above U+00FF, plain
    // objects and functions all return false and write no byte at all.
    for (const char* expression : {"None", "(1, 2)", "2**31", "-2**31 - 1", "'\\u0101'", "object()", "len"}) {
        std::string bytes;
        EXPECT_FALSE(encode(expression, bytes)) << expression;
        EXPECT_EQ(bytes, "") << expression;
    }
}

TEST_F(ValueBridgeTest, ValuesComeBackAsTheRuntimeStoresThem) {
    const struct {
        const char* expression;
        const char* expected; // repr after a round trip
    } cases[] = {
        {"0.1", "0.10000000149011612"}, // the nearest single-precision value
        {"True", "1"},
        {"{1: [1, 2], 2: [], -3: ['a', 2.5]}", "{1: [1, 2], 2: [], -3: ['a', 2.5]}"},
        {"-2**31", "-2147483648"},
        {"'caf\\xe9 \\xff'", "'café ÿ'"},
        {"b'raw'", "'raw'"},
        {"[[['deep']]]", "[[['deep']]]"},
        {"{'k': {'n': 1}}", "{'k': {'n': 1}}"},
    };
    for (const auto& c : cases) {
        std::string bytes;
        ASSERT_TRUE(encode(c.expression, bytes)) << c.expression;
        MemoryReader reader(bytes);
        ValueRead status;
        // The status is optional. It says whether a value was read, and the long-string check
        // below omits it.
        PyObject* value = ReadScriptValue(reader.file(), &status);
        EXPECT_EQ(status, ValueRead::Value) << c.expression;
        EXPECT_EQ(repr(value), c.expected) << c.expression;
        Py_XDECREF(value);
    }

    // Long strings come back whole.
    std::string bytes;
    ASSERT_TRUE(encode("'x' * 1000", bytes));
    MemoryReader reader(bytes);
    PyObject* value = ReadScriptValue(reader.file());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(PyUnicode_GetLength(value), 1000);
    Py_DECREF(value);
}

// a = [1, a] is written as a list whose count is one. The dict d loses its 'self' entry.
TEST_F(ValueBridgeTest, AContainerThatHoldsItselfIsWrittenWithoutItself) {
    PyObject* globals = PyDict_New();
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    PyObject* done =
        PyRun_String("a = [1]\na.append(a)\nd = {'x': 1}\nd['self'] = d\n", Py_file_input, globals, globals);
    ASSERT_NE(done, nullptr);
    Py_DECREF(done);
    MemoryWriter list;
    EXPECT_TRUE(WriteScriptValue(PyDict_GetItemString(globals, "a"), list.file()));
    EXPECT_EQ(hex(list.bytes()), hex(word(3) + word(1) + integer(1)));
    MemoryWriter dict;
    EXPECT_TRUE(WriteScriptValue(PyDict_GetItemString(globals, "d"), dict.file()));
    EXPECT_EQ(hex(dict.bytes()), hex(word(4) + word(1) + string("x") + integer(1)));
    Py_DECREF(globals);
}

TEST_F(ValueBridgeTest, MalformedRecordsReadAsNothing) {
    std::string deep;
    // Builds kMaxValueDepth + 1 nested one-item lists around an integer, which is one level more
    // than the reader accepts.
    for (int i = 0; i <= kMaxValueDepth; ++i)
        deep += word(3) + word(1);
    deep += integer(1);
    const struct {
        const char* what;
        std::string bytes;
        ValueRead status;
    } cases[] = {
        {"end mark", word(5), ValueRead::EndMark},
        {"unknown tag", word(9) + word(0), ValueRead::Invalid},
        {"empty file", "", ValueRead::Invalid},
        {"truncated integer", word(0) + "\x01\x02", ValueRead::Invalid},
        {"string longer than the file", word(2) + word(0xFFFFFFFF) + "abc", ValueRead::Invalid},
        {"list longer than the file", word(3) + word(0xFFFFFFFF) + integer(1), ValueRead::Invalid},
        {"end mark inside a list", word(3) + word(2) + integer(1) + word(5), ValueRead::Invalid},
        {"unhashable key", word(4) + word(1) + word(3) + word(0) + integer(1), ValueRead::Invalid},
        {"nested too deep", deep, ValueRead::Invalid},
    };
    for (const auto& c : cases) {
        MemoryReader reader(c.bytes);
        // Starting from Value shows that the reader overwrote the status on failure.
        ValueRead status = ValueRead::Value;
        PyObject* value = ReadScriptValue(reader.file(), &status);
        EXPECT_EQ(value, nullptr) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
        // A malformed record must not leave a pending Python exception.
        EXPECT_FALSE(PyErr_Occurred()) << c.what;
        Py_XDECREF(value);
    }
    // A string of length 0 (no NUL at all) is the empty string.
    MemoryReader empty(word(2) + word(0));
    PyObject* value = ReadScriptValue(empty.file());
    EXPECT_EQ(repr(value), "''");
    Py_XDECREF(value);
}

// The module table given to SaveModuleState, built from Python source: {'name': module, ...}.
class ScriptStateTest : public ValueBridgeTest {
protected:
    // The helper module() builds a ModuleType holding the given variables. buildModules must
    // assign the table named modules.
    std::string save(const std::string& buildModules) {
        PyObject* globals = PyDict_New();
        PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
        PyObject* done = PyRun_String(("import types\n"
                                       "def module(module_name, **variables):\n"
                                       "    m = types.ModuleType(module_name)\n"
                                       "    m.__dict__.update(variables)\n"
                                       "    return m\n" +
                                       buildModules)
                                          .c_str(),
                                      Py_file_input, globals, globals);
        EXPECT_NE(done, nullptr);
        Py_XDECREF(done);
        MemoryWriter writer;
        EXPECT_TRUE(SaveModuleState(PyDict_GetItemString(globals, "modules"), writer.file()));
        Py_DECREF(globals);
        return writer.bytes();
    }
};

TEST_F(ScriptStateTest, AnEmptyBlockIsOneZeroWord) {
    // 'os' and 'Level1' do not qualify for saving, the capital L included, so only the closing
    // zero word is written.
    EXPECT_EQ(hex(save("modules = {}")), hex(word(0)));
    EXPECT_EQ(hex(save("modules = {'os': module('os', path=1), 'Level1': module('Level1', score=1)}")),
              hex(word(0)));
}

TEST_F(ScriptStateTest, OnlyVariablesWithLongPlainNamesAndPlainValuesAreSaved) {
    const std::string bytes =
        save("class Thing: pass\n"
             "modules = {'levelShort': module('levelShort', a=1, _b=2, c_=3, __d=4, fn=len,\n"
             "                                  Thing=Thing, mod=types, none=None)}\n");
    // None of these variables is saved, yet the module is still written as its name followed by
    // the end mark.
    EXPECT_EQ(hex(bytes), hex(counted("levelShort") + word(5) + word(0)));
}

TEST_F(ScriptStateTest, ModulesAndVariablesAreWrittenInTableOrderWithTheValueBeforeTheName) {
    const std::string bytes = save("modules = {'init': module('init', score=3),\n"
                                   "           'other': module('other', score=4),\n"
                                   "           'mylevel2': module('mylevel2', name='door', xy=[1, 2])}\n");
    // Each module is written as its counted name, then each value record followed by its counted
    // variable name, then an end mark; a zero word closes the block. 'other' is left out, and
    // 'init' comes before 'mylevel2' as in the table.
    EXPECT_EQ(hex(bytes), hex(counted("init") + integer(3) + counted("score") + word(5) +           //
                              counted("mylevel2") + string("door") + counted("name") +              //
                              word(3) + word(2) + integer(1) + integer(2) + counted("xy") + word(5) //
                              + word(0)));
}

class ScriptStateRoundTripTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(scripts.takeErrors().empty()); }

    std::string saveState() {
        MemoryWriter writer;
        scripts.host().SaveScriptState(writer.file());
        return writer.bytes();
    }

    ScriptTestHost& scripts = ScriptTestHost::Get();
};

TEST_F(ScriptStateRoundTripTest, LoadingAfterAReloadRestoresTheSavedVariables) {
    const std::string level = UniqueModuleName("levelState");
    const std::string inner = UniqueModuleName("mylevelState"); // "level" inside the name, not at its start
    PyObject* levelDict = scripts.loadModule(level, "score = 0\ndoors = {}\n");
    scripts.loadModule(inner, "score = 0\n");
    scripts.exec(level, "score = 5\ndoors = {1: ['open', 0.5]}");
    scripts.exec(inner, "score = 7");

    const std::string block = saveState();
    // The inner module is saved because its name contains "level" somewhere, not only at its
    // start.
    EXPECT_NE(block.find(counted(inner)), std::string::npos) << "saved although its name only contains level";

    scripts.host().ReloadScriptModules();
    // The reload runs the level module's source again, so its variables return to their initial
    // values.
    EXPECT_EQ(scripts.repr(level, "(score, doors)"), "(0, {})");
    EXPECT_EQ(scripts.repr(inner, "score"), "7") << "not reloaded: its name does not begin with level";
    {
        PythonScope python(scripts.host());
        // The reloaded module keeps the very dictionary object that loadModule returned.
        EXPECT_EQ(PyModule_GetDict(PyImport_AddModule(level.c_str())), levelDict) << "the same dictionary";
    }

    // Clears inner's score so the load below must restore the saved 7.
    scripts.exec(inner, "score = 0");
    MemoryReader reader(block);
    EXPECT_TRUE(scripts.host().LoadScriptState(reader.file()));
    EXPECT_EQ(scripts.repr(level, "(score, doors)"), "(5, {1: ['open', 0.5]})");
    EXPECT_EQ(scripts.repr(inner, "score"), "7");
}

TEST_F(ScriptStateRoundTripTest, TheVariablesOfAModuleThatCannotBeImportedAreDropped) {
    const std::string level = UniqueModuleName("levelAfterGone");
    scripts.loadModule(level, "score = 0\n");
    // The block names a module that cannot be imported, followed by the real level module. Its
    // variables are skipped, and the module after it is still restored.
    const std::string block = counted("levelGoneForGood") + integer(1) + counted("score") + word(5) + //
                              counted(level) + integer(9) + counted("score") + word(5) + word(0);
    MemoryReader reader(block);
    EXPECT_TRUE(scripts.host().LoadScriptState(reader.file()));
    EXPECT_EQ(scripts.repr(level, "score"), "9");
    EXPECT_EQ(scripts.repr(level, "'levelGoneForGood' in __import__('sys').modules"), "False");

    // A truncated block changes nothing, not even what came before the cut, and says so.
    MemoryReader cut(counted(level) + integer(4) + counted("score") + integer(5));
    EXPECT_FALSE(scripts.host().LoadScriptState(cut.file()));
    EXPECT_EQ(scripts.repr(level, "score"), "9");
}

// A saved game names the modules whose variables it restores; only the game's own script modules
// are imported on its word, never a module of the library or a file outside the game folder.
TEST_F(ScriptStateRoundTripTest, OnlyTheGamesOwnModulesAreImported) {
    const std::string level = UniqueModuleName("levelOwn");
    scripts.loadModule(level, "score = 0\n");
    // A file outside the game folder whose name says "level": importing it would run its code.
    const std::filesystem::path outside =
        scripts.gameDir().parent_path() / (UniqueModuleName("levelOutside") + ".py");
    {
        std::ofstream out(outside);
        out << "import sys\nsys.levelOutsideRan = 1\n";
    }
    // The path without its ".py" suffix, used as a module name.
    const std::string outsidePath = (outside.parent_path() / outside.stem()).string();
    // A library module, a dotted name, a path outside the game folder, the engine module and sys.
    // Each must be refused while the valid module after it still loads.
    const char* const refused[] = {"colorsys", "xmllevel.dom", outsidePath.c_str(), "engine", "sys"};
    for (const char* name : refused) {
        MemoryReader reader(counted(name) + integer(1) + counted("score") + word(5) + //
                            counted(level) + integer(7) + counted("score") + word(5) + word(0));
        EXPECT_TRUE(scripts.host().LoadScriptState(reader.file())) << name;
        EXPECT_EQ(scripts.repr(level, "score"), "7") << "the game's module after it is restored: " << name;
        // Resets score so the next iteration shows a fresh restore.
        scripts.exec(level, "score = 0");
    }
    // Shows that no refused name was imported or run, and that no variable landed on sys.
    EXPECT_EQ(scripts.repr(level, "'colorsys' in __import__('sys').modules"), "False");
    EXPECT_EQ(scripts.repr(level, "hasattr(__import__('sys'), 'levelOutsideRan')"), "False");
    EXPECT_EQ(scripts.repr(level, "hasattr(__import__('sys'), 'score')"), "False");
    std::filesystem::remove(outside);
}

TEST_F(ScriptStateRoundTripTest, AModuleThatFailsToReloadIsAScriptError) {
    const std::string level = UniqueModuleName("levelReloadFails");
    scripts.loadModule(level, "score = 1\n");
    scripts.writeFile(level + ".py", "score = 1\nraise RuntimeError('reload broke')\n");
    scripts.host().ReloadScriptModules();
    // A source that raises during reload gives exactly one error report, and that report carries
    // the exception's message.
    std::vector<std::string> errors = scripts.takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("reload broke"), std::string::npos);
    scripts.writeFile(level + ".py", "score = 1\n"); // later reloads in this process must work
}

} // namespace
} // namespace qm::test
