#pragma once

#include "script/GameLink.h"
#include "script/PythonFwd.h"
#include "script/ScriptArg.h"
#include "script/ScriptMode.h"
#include "script/TurnBaton.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qm {

class SavedScriptState;

struct ScriptHostOptions {
    std::string gameDir;                  // the game's script modules; "error.log" is written here
    ScriptMode mode = ScriptMode::Legacy; // the `Scripts` install setting
    std::string cacheDir;                 // translated legacy modules are kept here
};

// The embedded interpreter and the script thread. Every piece of script code runs on the script
// thread; the main thread asks for a script function with CallScript and blocks until the script
// thread has run it, or until the script suspends itself in a waiting engine function (YieldTurn).
// The two threads hand one turn back and forth, so script code and engine code never run at the
// same time; the interpreter lock travels with the turn.
//
// Created once by start-up and never destroyed: at the end of the program the script thread is
// still blocked waiting for its next turn, and the interpreter is never finalised.
class ScriptHost {
public:
    static constexpr int kMaxScriptArgs = 5;

    // Start-up's host: the current folder is the game folder, the mode comes from the `Scripts`
    // install setting ("legacy" by default, or "python3"; any other value ends the program), the cache
    // is the user's cache folder.
    ScriptHost();
    // Starts the interpreter with the `engine` module and the runtime's own Python code, and starts
    // the script thread, which waits for its first turn. Only one host can exist in a process.
    explicit ScriptHost(const ScriptHostOptions& options);
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;
    ~ScriptHost() = delete;

    static ScriptHostOptions StartUpOptions();

    // Imports the module of that name (found in the game folder) on the main thread, which holds
    // the turn, makes its dictionary the current one and returns it (borrowed: the module stays in
    // the interpreter's module table, and a reload keeps the same dictionary). Importing "init" also
    // takes its "Handle_Error", the formatter of error reports. A failed import is a script error.
    PyObject* ImportModule(const char* name);

    // The dictionary searched first for script functions (a level's own module).
    void SetCurrentDict(PyObject* dict);

    // The marshalled call, main thread only: runs the script function `name` (from the current
    // module, else from module "init") on the script thread with up to five arguments described by
    // `format` ("i" integer, "s" string, "O" object; one character per argument), then reports any
    // script error. A name found in neither module is skipped: nothing is handed over and
    // lastResult keeps its value. A null name is a bare hand-over: it runs nothing new but gives a
    // waiting script its turn.
    template <typename... Args>
    void CallScript(const char* name, const char* format = "", const Args&... args) {
        static_assert(sizeof...(Args) <= kMaxScriptArgs, "a script call takes at most five arguments");
        const std::array<ScriptArg, sizeof...(Args)> list{ScriptArg(args)...};
        callScript(name, format, list);
    }

    // Inside a waiting engine function on the script thread: gives the turn back to the main thread
    // and returns at the main thread's next CallScript, after running that call's request (nested
    // inside the waiting script). Returns false without waiting when called on another thread (an
    // engine function run by a module's top-level code during an import): no frame can run while
    // the main thread itself waits, so the waiting function must stop waiting.
    bool YieldTurn();

    // Main thread, after every hand-over and import: when a script left an error, ends the program
    // with the whole report ("Python error:" with the traceback formatted by the game's
    // "Handle_Error", the error's type and its value), also written to "error.log" in the game
    // folder. The error of a cancelled walk (`aborted`) is discarded instead.
    void ReportScriptError();

    // The value bridge (see ValueBridge.h); on whichever thread holds the turn.
    bool WriteValue(PyObject* value, std::FILE* file);
    PyObject* ReadValue(std::FILE* file);
    // False when the file refused bytes.
    bool SaveScriptState(std::FILE* file);
    // Reads a block and stores it; a truncated or malformed block changes nothing and gives false.
    bool LoadScriptState(std::FILE* file);
    // The two halves of LoadScriptState, for a saved game that is read completely before anything of
    // the running game changes: reading touches no module, restoring imports and stores.
    bool ReadScriptState(std::FILE* file, SavedScriptState& state);
    void RestoreScriptState(const SavedScriptState& state);
    // Reloads module "init" and every module whose name begins with "level", so that their
    // variables return to what their source gives them. A module that fails to reload is a script
    // error.
    void ReloadScriptModules();

    // What the last completed script call returned (borrowed; null when it raised). The host holds
    // it until the next call replaces it. Read it under a PythonScope, right after the call.
    PyObject* lastResult() const { return m_lastResult; }
    // The same result handed over to the caller (a new reference, or null), and forgotten by the host.
    // A caller that takes it before its call can tell an answer from a function that does not exist.
    PyObject* takeLastResult() { return std::exchange(m_lastResult, nullptr); }

    ScriptMode mode() const { return m_options.mode; }
    const std::string& gameDir() const { return m_options.gameDir; }
    PyObject* engineModule() const { return m_engineModule; }

    void attachGame(GameLink* game) { m_game = game; }
    GameLink* game() const { return m_game; }
    bool isDraining() const { return m_game && m_game->isDraining(); }

    bool onScriptThread() const { return std::this_thread::get_id() == m_workerId; }

    // What a script error report ends with. The default (null) ends the program (FatalError); tests
    // keep the text instead. The report has been written to "error.log" before the handler runs.
    using ErrorHandler = void (*)(const std::string& text);
    void setErrorHandler(ErrorHandler handler) { m_errorHandler = handler; }

    // The turn protocol's flags, read and written directly by the game and the engine functions.
    bool busy = false;           // the script thread is inside a top-level call, waiting included
    bool cancel = false;         // the main thread asks the running script to give up
    bool aborted = false;        // a walk ended a script with an error because of a cancel
    bool turnTaken = false;      // the script thread has taken the turn that was handed over
    int32_t engineCallCount = 0; // counted engine calls; the game resets it around click calls

private:
    friend class PythonScope;

    void callScript(const char* name, const char* format, std::span<const ScriptArg> args);
    void start();
    void startInterpreter();
    void installImporters();
    void WorkerLoop();
    void PerformRequest();
    PyObject* buildRequestArgs() const;
    PyObject* findFunction(const std::string& name) const;
    void handTurnToWorker();
    void handTurnToMain();
    // Takes the error that the running thread's Python code left set and keeps it for the next
    // report (the first error wins). Needs the interpreter lock.
    void keepScriptError();
    std::string composeErrorText(PyObject* type, PyObject* value, PyObject* traceback);
    void writeErrorLog(const std::string& text) const;

    ScriptHostOptions m_options;
    TurnBaton m_turn; // the turn lock
    std::thread::id m_workerId;

    // Python references owned by the host (each holds a reference of its own).
    PyObject* m_levelModule = nullptr;
    PyObject* m_currentDict = nullptr;
    PyObject* m_initDict = nullptr;
    PyObject* m_sysModule = nullptr;
    PyObject* m_engineModule = nullptr;
    PyObject* m_errorFormatter = nullptr;
    PyObject* m_lastResult = nullptr;

    // The request handed to the script thread. A request is performed once: PerformRequest empties
    // the name before it calls the function.
    std::string m_requestName;
    std::string m_requestFormat;
    int32_t m_requestArgCount = 0;
    std::vector<ScriptArg> m_requestArgs;
    uint64_t m_requestSerial = 0; // numbers the named requests, so an error is traced on its own call
    uint64_t m_raisedSerial = 0;  // the last request whose function raised

    // The error handed from the thread that ran the script to the main thread's report.
    PyObject* m_errorType = nullptr;
    PyObject* m_errorValue = nullptr;
    PyObject* m_errorTraceback = nullptr;

    GameLink* m_game = nullptr;
    ErrorHandler m_errorHandler = nullptr;
};

} // namespace qm
