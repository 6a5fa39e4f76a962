/*
 * Builds the one script host that every script test in the process shares. It makes a temporary
 * game folder, creates a Python 3 ScriptHost and publishes it as g_scripts, attaches the fake
 * game, registers two engine functions and loads the "init" module. Error reports are appended to
 * a vector instead of ending the process. The exec and repr helpers enter a PythonScope and work
 * inside the namespace of a live module.
 */
#include "script/ScriptTestHost.h"

#include "app/Runtime.h"
#include "script/EngineCall.h"
#include "script/EngineModule.h"
#include "script/PythonScope.h"

#include <atomic>
#include <cstdlib>
#include <fstream>

#include <Python.h>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Filled by keepError, which is the host's error handler, and emptied by takeErrors.
std::vector<std::string> g_errors;
std::string g_lastEcho;

void keepError(const std::string& text) {
    g_errors.push_back(text);
}

// Hands the turn back while the fake hero walks, and stops early when YieldTurn returns false or
// the game begins draining. When draining is already set on entry the loop is skipped. Whenever
// draining holds at the end, the function sets aborted and returns null instead of None, so the
// script stops with an error.
PyObject* waitWalk(EngineCall& call) {
    ScriptHost& host = call.host();
    FakeGame& game = ScriptTestHost::Get().game();
    if (!host.isDraining()) {
        while (game.walking) {
            if (!host.YieldTurn() || host.isDraining())
                break;
        }
    }
    if (host.isDraining()) {
        host.aborted = true;
        return nullptr;
    }
    return EngineCall::None();
}

PyObject* echo(EngineCall& call) {
    // Keeps the bytes that engine code received, so a test can compare them with what the script
    // passed.
    g_lastEcho = call.text(0);
    return EngineCall::Text(call.text(0));
}

const EngineFunction kWaitWalk{"WaitWalk", "|i", Counted::Yes, &waitWalk, CancelRule::AbortWhileDraining};
const EngineFunction kEcho{"Echo", "s", Counted::Yes, &echo};

// Handle_Error joins the formatted traceback frames and drops the trailing newline. InitOnly and
// Both append to calls, so a test can see that the init versions ran.
constexpr const char* kInitSource = R"(import engine
import traceback

calls = []

def Handle_Error(tb):
    return "HANDLED<" + "".join(traceback.format_tb(tb)).rstrip("\n") + ">"

def InitOnly():
    calls.append("init InitOnly")

def Both():
    calls.append("init Both")
)";

} // namespace

ScriptTestHost& ScriptTestHost::Get() {
    static ScriptTestHost* instance = new ScriptTestHost; // lives as long as the script thread
    return *instance;
}

ScriptTestHost::ScriptTestHost() {
    // mkdtemp rewrites the XXXXXX in place, so pattern holds the created folder afterwards.
    // Without a folder no script test can run, so a failure aborts.
    std::string pattern = (fs::path(testing::TempDir()) / "qm-scripts-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    m_gameDir = pattern;

    ScriptHostOptions options;
    options.gameDir = m_gameDir.string();
    options.mode = ScriptMode::Python3;
    options.cacheDir = (m_gameDir / "cache").string();
    m_host = new ScriptHost(options);
    g_scripts = m_host;
    m_host->setErrorHandler(keepError);
    m_host->attachGame(&m_game);
    {
        // Registration happens under the interpreter scope, and a failed registration aborts the
        // process.
        PythonScope python(*m_host);
        if (!AddEngineFunction(kWaitWalk) || !AddEngineFunction(kEcho))
            std::abort();
    }
    // Loaded last, after the host, the game link and the engine functions are in place.
    loadModule("init", kInitSource);
}

void ScriptTestHost::writeFile(const std::string& file, const std::string& source) const {
    // trunc makes a rewritten file replace its old contents completely, and binary writes the
    // bytes unchanged.
    std::ofstream out(m_gameDir / file, std::ios::binary | std::ios::trunc);
    out << source;
}

PyObject* ScriptTestHost::loadModule(const std::string& name, const std::string& source) {
    writeFile(name + ".py", source);
    return m_host->ImportModule(name.c_str());
}

void ScriptTestHost::exec(const std::string& module, const std::string& code) {
    PythonScope python(*m_host);
    // Importing a module that is already loaded returns the live module, so the code changes its
    // actual namespace. That namespace serves as both globals and locals, so assignments become
    // module variables.
    PyObject* imported = PyImport_ImportModule(module.c_str());
    PyObject* result = imported ? PyRun_String(code.c_str(), Py_file_input, PyModule_GetDict(imported),
                                               PyModule_GetDict(imported))
                                : nullptr;
    if (!result) {
        // Prints the Python error, which also clears it, and then records a non-fatal test
        // failure.
        PyErr_Print();
        ADD_FAILURE() << "exec in " << module << " failed: " << code;
    }
    Py_XDECREF(result);
    Py_XDECREF(imported);
}

std::string ScriptTestHost::repr(const std::string& module, const std::string& expression) {
    PythonScope python(*m_host);
    PyObject* imported = PyImport_ImportModule(module.c_str());
    PyObject* value = imported ? PyRun_String(expression.c_str(), Py_eval_input, PyModule_GetDict(imported),
                                              PyModule_GetDict(imported))
                               : nullptr;
    // A failed import, a failed evaluation and a failed repr all reach the else branch. Each gives
    // "<error: message>" from the pending exception, or "?" when there is no exception value.
    PyObject* text = value ? PyObject_Repr(value) : nullptr;
    std::string result;
    if (text) {
        result = PyUnicode_AsUTF8(text);
    } else {
        PyObject *type, *error, *traceback;
        PyErr_Fetch(&type, &error, &traceback);
        PyObject* message = error ? PyObject_Str(error) : nullptr;
        result = std::string("<error: ") + (message ? PyUnicode_AsUTF8(message) : "?") + ">";
        Py_XDECREF(message);
        Py_XDECREF(type);
        Py_XDECREF(error);
        Py_XDECREF(traceback);
    }
    // Clears any leftover error so the next call through the interpreter starts clean.
    PyErr_Clear();
    Py_XDECREF(text);
    Py_XDECREF(value);
    Py_XDECREF(imported);
    return result;
}

void ScriptTestHost::drain() {
    m_game.draining = true;
    m_host->cancel = true;
    // A hand-over with no function gives a waiting script its turn, and that script then sees the
    // cancel and the draining game. Draining is reset only after the hand-over returns.
    m_host->CallScript(nullptr);
    m_game.draining = false;
}

std::vector<std::string> ScriptTestHost::takeErrors() {
    return std::exchange(g_errors, {});
}

const std::string& ScriptTestHost::lastEcho() {
    return g_lastEcho;
}

std::string UniqueModuleName(const std::string& stem) {
    // The counter is shared by all tests, so the first call returns stem + "1" and no name
    // repeats.
    static std::atomic<int> counter{0};
    return stem + std::to_string(++counter);
}

} // namespace qm::test
