#include "script/ScriptHost.h"

#include "platform/FatalError.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Trace.h"
#include "script/EmbeddedPython.h"
#include "script/EngineModule.h"
#include "script/HostModule.h"
#include "script/PythonScope.h"
#include "script/ScriptTrace.h"
#include "script/ValueBridge.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>
#include <utility>

#include <Python.h>

namespace qm {
namespace {

namespace fs = std::filesystem;

using Side = TurnBaton::Side;

bool g_interpreterStarted = false;

PyObject* latin1Object(std::string_view text) {
    return PyUnicode_DecodeLatin1(text.data(), Py_ssize_t(text.size()), nullptr);
}

// Text of a Python object for the error report: str() of it, as UTF-8 (str and bytes as they are).
std::string reportText(PyObject* object) {
    if (!object)
        return "";
    PyObject* text = PyBytes_Check(object) ? PyUnicode_DecodeLatin1(PyBytes_AS_STRING(object),
                                                                    PyBytes_GET_SIZE(object), nullptr)
                                           : PyObject_Str(object);
    PyObject* bytes = text ? PyUnicode_AsEncodedString(text, "utf-8", "backslashreplace") : nullptr;
    Py_XDECREF(text);
    if (!bytes) {
        PyErr_Clear();
        return "<unprintable>";
    }
    std::string result(PyBytes_AS_STRING(bytes), size_t(PyBytes_GET_SIZE(bytes)));
    Py_DECREF(bytes);
    return result;
}

// The interpreter's own rendering of an error: the traceback with its header, and the error's
// last line (a syntax error also shows its line and a caret).
std::string pythonFormatted(PyObject* type, PyObject* value, PyObject* traceback) {
    PyObject* module = PyImport_ImportModule("traceback");
    PyObject* lines = module ? PyObject_CallMethod(module, "format_exception", "OOO", type,
                                                   value ? value : Py_None, traceback ? traceback : Py_None)
                             : nullptr;
    Py_XDECREF(module);
    PyObject* empty = lines ? PyUnicode_FromString("") : nullptr;
    PyObject* joined = empty ? PyUnicode_Join(empty, lines) : nullptr;
    Py_XDECREF(empty);
    Py_XDECREF(lines);
    std::string text = joined ? reportText(joined) : "";
    Py_XDECREF(joined);
    PyErr_Clear();
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string userCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/quillmark";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (home && *home)
        return std::string(home) + "/.cache/quillmark";
    std::error_code ec;
    return (fs::temp_directory_path(ec) / "quillmark-cache").string();
}

[[noreturn]] void fatalPythonError(const char* what) {
    std::string text = std::string("The script interpreter could not start: ") + what;
    if (PyErr_Occurred()) {
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        text += "\n" + pythonFormatted(type, value, traceback);
    }
    FatalError(text);
}

// The legacy loader's helpers (2.x division, comparisons, ...) run as Python frames of their own; an
// error raised inside one must show the script's line, not the helper's. Takes the traceback
// reference and returns the one to report.
PyObject* withoutLoaderFrames(PyObject* value, PyObject* traceback) {
    PyObject* legacy = PyImport_ImportModule("quillmark_legacy");
    PyObject* cleaned = legacy ? PyObject_CallMethod(legacy, "clean_exception", "O", value) : nullptr;
    Py_XDECREF(cleaned);
    Py_XDECREF(legacy);
    PyErr_Clear();
    Py_XDECREF(traceback);
    return PyException_GetTraceback(value);
}

void endWithReport(const std::string& text) {
    FatalError(text);
}

} // namespace

ScriptHostOptions ScriptHost::StartUpOptions() {
    ScriptHostOptions options;
    std::error_code ec;
    options.gameDir = fs::current_path(ec).string();
    ScriptModeResult mode = ScriptModeSetting();
    if (!mode.error.empty())
        FatalError(mode.error); // running the scripts in the wrong mode would only hide the mistake
    options.mode = mode.mode;
    options.cacheDir = userCacheFolder();
    return options;
}

ScriptHost::ScriptHost() : m_options(StartUpOptions()) {
    start();
}

ScriptHost::ScriptHost(const ScriptHostOptions& options) : m_options(options) {
    start();
}

void ScriptHost::start() {
    busy = false;
    cancel = false;
    aborted = false;
    if (g_interpreterStarted)
        FatalError("The script interpreter can be started only once.");
    g_interpreterStarted = true;
    m_requestArgs.reserve(kMaxScriptArgs);

    BindEngineHost(this);
    startInterpreter();
    m_engineModule = PyImport_ImportModule("engine");
    if (!m_engineModule)
        fatalPythonError("the engine module");
    m_sysModule = PyImport_ImportModule("sys");
    if (!m_sysModule)
        fatalPythonError("the sys module");
    installImporters();

    // The main thread holds the turn from now on, except while it waits in CallScript. The script
    // thread is never joined: it waits for a turn until the process ends.
    std::thread worker([this] { WorkerLoop(); });
    m_workerId = worker.get_id();
    worker.detach();

    // The interpreter lock goes with the turn: the main thread takes it only while it runs Python
    // code of its own (imports, reloads, reading results), through PythonScope.
    PyEval_SaveThread();
}

void ScriptHost::startInterpreter() {
    // The built-in modules must be known before the interpreter starts.
    if (PyImport_AppendInittab("engine", &CreateEngineModule) < 0 ||
        PyImport_AppendInittab("_quillmark", &CreateHostModule) < 0)
        FatalError("The script interpreter could not register the engine module.");

    // Isolated: nothing of the user's environment (PYTHON* variables, user site, the current folder
    // on the path) leaks into the game, and the system's own Python installation is used whatever
    // interpreter comes first on PATH.
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.isolated = 1;
    config.use_environment = 0;
    config.code_debug_ranges = 0;
    config.write_bytecode = 0; // never write into the game folder
    // A fixed string-hash seed: the order of sets (and so of everything a script derives from one)
    // is the same in every run, as the old interpreter's was, and recorded traces repeat.
    config.use_hash_seed = 1;
    config.hash_seed = 0;
    PyStatus status = PyConfig_SetString(&config, &config.home, L"/usr");
    if (!PyStatus_Exception(status))
        status = PyConfig_SetString(&config, &config.program_name, L"/usr/bin/python3.11");
    if (!PyStatus_Exception(status))
        status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status))
        FatalError(std::string("The script interpreter could not start: ") +
                   (status.err_msg ? status.err_msg : "unknown error"));
}

void ScriptHost::installImporters() {
    // The importer of the embedded sources is itself embedded: run it by hand, then everything else
    // of the runtime is importable by name.
    const EmbeddedPythonSource* bootstrap = nullptr;
    for (const EmbeddedPythonSource& file : EmbeddedPythonSources()) {
        if (std::strcmp(file.module, "quillmark_embedded") == 0)
            bootstrap = &file;
    }
    if (!bootstrap)
        FatalError("The script interpreter could not start: the embedded sources are missing.");
    const std::string path = std::string("quillmark-embedded/") + bootstrap->path;
    PyObject* code = Py_CompileString(bootstrap->source, path.c_str(), Py_file_input);
    PyObject* module = code ? PyImport_ExecCodeModuleEx(bootstrap->module, code, path.c_str()) : nullptr;
    Py_XDECREF(code);
    if (!module)
        fatalPythonError("the importer of the runtime's modules");
    Py_DECREF(module);

    PyObject* finder = PyImport_ImportModule("quillmark_finder");
    PyObject* gameDir = PyUnicode_DecodeFSDefault(m_options.gameDir.c_str());
    PyObject* cacheDir = PyUnicode_DecodeFSDefault(m_options.cacheDir.c_str());
    PyObject* installed =
        finder && gameDir && cacheDir
            ? PyObject_CallMethod(finder, "install", "OsO", gameDir,
                                  m_options.mode == ScriptMode::Python3 ? "python3" : "legacy", cacheDir)
            : nullptr;
    Py_XDECREF(finder);
    Py_XDECREF(gameDir);
    Py_XDECREF(cacheDir);
    if (!installed)
        fatalPythonError("the finder of the game's modules");
    Py_DECREF(installed);
}

PyObject* ScriptHost::ImportModule(const char* name) {
    PythonScope python(*this);
    PyObject* nameObject = latin1Object(name);
    PyObject* module = nameObject ? PyImport_Import(nameObject) : nullptr;
    Py_XDECREF(nameObject);
    if (module && !PyModule_Check(module)) {
        PyErr_Format(PyExc_ImportError, "%s is not a module", name);
        Py_CLEAR(module);
    }
    keepScriptError();
    ReportScriptError();
    if (!module)
        return nullptr;

    Py_XSETREF(m_levelModule, module);
    Py_XSETREF(m_currentDict, Py_NewRef(PyModule_GetDict(module)));
    if (std::strcmp(name, "init") == 0) {
        PyObject* formatter = PyDict_GetItemString(m_currentDict, "Handle_Error");
        Py_XSETREF(m_errorFormatter, Py_XNewRef(formatter));
        Py_XSETREF(m_initDict, Py_NewRef(m_currentDict));
    }
    return m_currentDict;
}

void ScriptHost::SetCurrentDict(PyObject* dict) {
    PythonScope python(*this);
    Py_XSETREF(m_currentDict, Py_XNewRef(dict));
}

PyObject* ScriptHost::findFunction(const std::string& name) const {
    PyObject* key = latin1Object(name);
    if (!key) {
        PyErr_Clear();
        return nullptr;
    }
    PyObject* function = nullptr;
    for (PyObject* dict : {m_currentDict, m_initDict}) {
        if (dict && PyDict_Check(dict)) {
            function = PyDict_GetItemWithError(dict, key);
            if (function)
                break;
        }
    }
    PyErr_Clear();
    Py_DECREF(key);
    return function;
}

void ScriptHost::callScript(const char* name, const char* format, std::span<const ScriptArg> args) {
    if (onScriptThread())
        FatalError("CallScript was called on the script thread; only the main thread may call scripts.");

    std::vector<TraceValue> traceArgs;
    if (name) {
        const std::string_view formatText = format ? format : "";
        const size_t count = std::min<size_t>(formatText.size(), kMaxScriptArgs);
        for (size_t i = 0; i < count; ++i) {
            if (i >= args.size() || args[i].formatChar() != formatText[i])
                FatalError(std::string("CallScript ") + name + ": the format \"" + std::string(formatText) +
                           "\" does not match the arguments given.");
        }
        bool found;
        {
            PythonScope python(*this);
            found = findFunction(name) != nullptr;
            if (Trace().isOpen()) {
                for (size_t i = 0; i < count; ++i) {
                    const ScriptArg& arg = args[i];
                    traceArgs.push_back(arg.kind() == ScriptArg::Kind::Integer  ? TraceValue(arg.integer())
                                        : arg.kind() == ScriptArg::Kind::String ? TraceValue(arg.text())
                                                                                : TraceValueOf(arg.object()));
                }
            }
        }
        if (!found) {
            Trace().scriptCall(name, traceArgs, /*missing=*/true);
            return;
        }
        m_requestName = name;
        m_requestFormat = formatText;
        m_requestArgCount = int32_t(count);
        m_requestArgs.assign(args.begin(), args.begin() + std::ptrdiff_t(count));
        ++m_requestSerial;
    } else {
        m_requestName.clear();
    }

    const uint64_t serial = m_requestSerial;
    turnTaken = false;
    handTurnToWorker();
    if (name)
        Trace().scriptCall(name, traceArgs, /*missing=*/false, /*raised=*/m_raisedSerial == serial);
    ReportScriptError();
}

void ScriptHost::handTurnToWorker() {
    // Never wait for the turn while holding the interpreter lock: the script thread needs it.
    PyThreadState* held = PyGILState_Check() ? PyEval_SaveThread() : nullptr;
    m_turn.passAndWait(Side::Main, Side::Worker);
    if (held)
        PyEval_RestoreThread(held);
}

void ScriptHost::handTurnToMain() {
    PyThreadState* state = PyEval_SaveThread();
    m_turn.passAndWait(Side::Worker, Side::Main);
    PyEval_RestoreThread(state);
}

void ScriptHost::WorkerLoop() {
    m_turn.waitFor(Side::Worker);
    // This thread's own interpreter state, made at its first turn and kept for good.
    PyGILState_Ensure();
    for (;;) {
        turnTaken = true;
        busy = true;
        PerformRequest();
        keepScriptError();
        cancel = false;
        busy = false;
        handTurnToMain();
    }
}

bool ScriptHost::YieldTurn() {
    if (!onScriptThread())
        return false;
    handTurnToMain();
    turnTaken = true;
    PerformRequest();
    // A nested call's error goes to the main thread with the next hand-over; the waiting function
    // itself goes on with a clean error indicator.
    keepScriptError();
    return true;
}

PyObject* ScriptHost::buildRequestArgs() const {
    PyObject* tuple = PyTuple_New(m_requestArgCount);
    for (int32_t i = 0; tuple && i < m_requestArgCount; ++i) {
        const ScriptArg& arg = m_requestArgs[size_t(i)];
        PyObject* item = arg.kind() == ScriptArg::Kind::Integer ? PyLong_FromLong(arg.integer())
                         : arg.kind() == ScriptArg::Kind::String
                             ? latin1Object(arg.text())
                             : Py_NewRef(arg.object() ? arg.object() : Py_None);
        if (!item) {
            Py_CLEAR(tuple);
            break;
        }
        PyTuple_SET_ITEM(tuple, i, item);
    }
    return tuple;
}

void ScriptHost::PerformRequest() {
    if (m_requestName.empty())
        return;
    PyObject* function = findFunction(m_requestName);
    // Emptied before the call: a request is performed once, however often this thread takes a turn.
    m_requestName.clear();
    if (!function)
        return;

    const uint64_t serial = m_requestSerial;
    Py_INCREF(function); // the call may rebind its own name
    PyObject* result;
    if (m_requestArgCount == 0) {
        result = PyObject_CallNoArgs(function);
    } else {
        PyObject* args = buildRequestArgs();
        result = args ? PyObject_Call(function, args, nullptr) : nullptr;
        Py_XDECREF(args);
    }
    Py_DECREF(function);
    if (!result)
        m_raisedSerial = serial;
    Py_XSETREF(m_lastResult, result);
}

void ScriptHost::keepScriptError() {
    if (!PyErr_Occurred())
        return;
    if (m_errorType) {
        PyErr_Clear(); // the first error is the one reported
        return;
    }
    PyErr_Fetch(&m_errorType, &m_errorValue, &m_errorTraceback);
}

void ScriptHost::ReportScriptError() {
    // `aborted` describes the error of this hand-over only; a script that caught the error of its
    // cancelled walk must not make a later, real error disappear.
    const bool wasAborted = aborted;
    aborted = false;
    if (!m_errorType)
        return;

    PythonScope python(*this);
    PyObject* type = std::exchange(m_errorType, nullptr);
    PyObject* value = std::exchange(m_errorValue, nullptr);
    PyObject* traceback = std::exchange(m_errorTraceback, nullptr);
    if (wasAborted) {
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        return;
    }
    // Normalised here, on the references this function owns: normalising replaces (and releases)
    // the objects it is given.
    PyErr_NormalizeException(&type, &value, &traceback);
    if (value && traceback)
        PyException_SetTraceback(value, traceback);
    if (m_options.mode == ScriptMode::Legacy && value)
        traceback = withoutLoaderFrames(value, traceback);
    const std::string text = composeErrorText(type, value, traceback);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    writeErrorLog(text);
    (m_errorHandler ? m_errorHandler : endWithReport)(text);
}

std::string ScriptHost::composeErrorText(PyObject* type, PyObject* value, PyObject* traceback) {
    std::string traceText;
    if (!m_errorFormatter) {
        // Module "init" (and its Handle_Error) is not there yet: the error happened while it was
        // being imported. The interpreter's own rendering shows where.
        traceText = pythonFormatted(type, value, traceback);
    } else if (traceback) {
        PyObject* formatted = PyObject_CallOneArg(m_errorFormatter, traceback);
        if (formatted && (PyUnicode_Check(formatted) || PyBytes_Check(formatted))) {
            traceText = reportText(formatted);
        } else {
            // A formatter that fails must not hide the error it was asked to show.
            std::string problem =
                formatted ? std::string("it returned ") + Py_TYPE(formatted)->tp_name : "it raised an error";
            PyErr_Clear();
            traceText = pythonFormatted(type, value, traceback) +
                        "\n(Handle_Error could not format this: " + problem + ")";
        }
        Py_XDECREF(formatted);
    }
    std::string text = "Python error:\n" + traceText + "\n" + reportText(type) + "\n" + reportText(value);
    PyErr_Clear();
    return text;
}

void ScriptHost::writeErrorLog(const std::string& text) const {
    std::ofstream log(fs::path(m_options.gameDir) / "error.log", std::ios::binary | std::ios::trunc);
    log << text << '\n';
}

bool ScriptHost::WriteValue(PyObject* value, std::FILE* file) {
    PythonScope python(*this);
    return WriteScriptValue(value, file);
}

PyObject* ScriptHost::ReadValue(std::FILE* file) {
    PythonScope python(*this);
    return ReadScriptValue(file);
}

bool ScriptHost::SaveScriptState(std::FILE* file) {
    PythonScope python(*this);
    PyObject* modules = PyObject_GetAttrString(m_sysModule, "modules");
    bool written;
    if (modules && PyDict_Check(modules)) {
        written = SaveModuleState(modules, file);
    } else {
        const uint32_t end = 0; // no module table: an empty block
        written = std::fwrite(&end, sizeof end, 1, file) == 1;
    }
    Py_XDECREF(modules);
    PyErr_Clear();
    return written;
}

bool ScriptHost::LoadScriptState(std::FILE* file) {
    PythonScope python(*this);
    return LoadModuleState(file);
}

bool ScriptHost::ReadScriptState(std::FILE* file, SavedScriptState& state) {
    PythonScope python(*this);
    return ReadModuleState(file, state);
}

void ScriptHost::RestoreScriptState(const SavedScriptState& state) {
    PythonScope python(*this);
    RestoreModuleState(state);
}

void ScriptHost::ReloadScriptModules() {
    PythonScope python(*this);
    PyObject* modules = PyObject_GetAttrString(m_sysModule, "modules");
    PyObject* items = modules && PyDict_Check(modules) ? PyDict_Items(modules) : nullptr;
    Py_XDECREF(modules);
    for (Py_ssize_t i = 0; items && i < PyList_GET_SIZE(items); ++i) {
        PyObject* pair = PyList_GET_ITEM(items, i);
        PyObject* name = PyTuple_GET_ITEM(pair, 0);
        PyObject* module = PyTuple_GET_ITEM(pair, 1);
        if (!PyUnicode_Check(name) || !PyModule_Check(module))
            continue;
        const char* text = PyUnicode_AsUTF8(name);
        if (!text || !IsReloadedModuleName(text)) {
            PyErr_Clear();
            continue;
        }
        PyObject* reloaded = PyImport_ReloadModule(module);
        Py_XDECREF(reloaded);
        if (!reloaded) {
            // Its top-level code raised: a script error like any other.
            keepScriptError();
            ReportScriptError();
        }
    }
    Py_XDECREF(items);
}

} // namespace qm
