/*
 * Builds the Python module "engine" from a fixed table of engine functions and sends every call
 * through RunEngineFunction. Each table entry gets its own dispatcher, instantiated at compile
 * time, so the method table needs no per-function data. Functions added later through
 * AddEngineFunction carry their entry in a capsule instead. RunEngineFunction reads the host
 * stored by BindEngineHost, so binding must come before any engine function runs. It then applies
 * the cancel rule, parses the arguments, counts the call, runs the body and traces the result.
 */
#include "script/EngineModule.h"

#include "platform/Trace.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/ScriptHost.h"
#include "script/ScriptTrace.h"

#include <array>
#include <deque>
#include <utility>

#include <Python.h>

namespace qm {
namespace {

// Every function of the module `engine`: its name, its argument format, whether it is counted, its
// body. The order is the order of the module's method table, which is the order in which the names
// appear in the module.
constexpr EngineFunction kEngineFunctions[] = {
    {"DirectSetxy", "sii", Counted::Yes, engine::DirectSetxy},
    {"KillTimer", "s", Counted::No, engine::KillTimer},
    {"SetTimer", "si", Counted::No, engine::SetTimer},
    {"IsFileExist", "s", Counted::Yes, engine::IsFileExist},
    {"AddHero", "ssiiiiiiiii|O", Counted::Yes, engine::AddHero},
    {"ReloadBase", "ssiiiiiiiii", Counted::Yes, engine::ReloadBase},
    {"AddCursor", "ssi", Counted::Yes, engine::AddCursor},
    {"LoadBack", "s", Counted::Yes, engine::LoadBack},
    {"LoadMask", "s", Counted::Yes, engine::LoadMask},
    {"LoadLevel", "ss", Counted::Yes, engine::LoadLevel},
    {"AddVisible", "siii", Counted::Yes, engine::AddVisible},
    {"AddActive", "siiiiiii", Counted::Yes, engine::AddActive},
    {"AddPassive", "sOiii", Counted::Yes, engine::AddPassive},
    {"AddStable", "siii", Counted::Yes, engine::AddStable},
    {"AddAnim", "ssi|O", Counted::Yes, engine::AddAnim},
    {"AddPortal", "sii", Counted::Yes, engine::AddPortal},
    {"AddToolbar", "siiiiiisi", Counted::Yes, engine::AddToolbar},
    {"AddTool", "ssi", Counted::Yes, engine::AddTool},
    {"Show", "s", Counted::Yes, engine::Show},
    {"Hide", "s", Counted::Yes, engine::Hide},
    {"Clear", "s", Counted::Yes, engine::Clear},
    {"AStart", "isi|si", Counted::Yes, engine::AStart},
    {"AStartW", "O|si", Counted::Yes, engine::AStartW},
    {"AStop", "s", Counted::Yes, engine::AStop},
    {"StopHero", "s", Counted::Yes, engine::StopHero},
    {"Goto", "sii|i", Counted::Yes, engine::Goto, CancelRule::AbortWhileDraining},
    {"Goto1", "sii", Counted::No, engine::Goto1},
    {"GotoPortal", "s|i", Counted::Yes, engine::GotoPortal},
    {"Setxy", "sii", Counted::Yes, engine::Setxy},
    {"SetFocus", "fff", Counted::Yes, engine::SetFocus},
    {"SetRadius", "si", Counted::Yes, engine::SetRadius},
    {"Primary", "s", Counted::Yes, engine::Primary},
    {"Link", "ss", Counted::Yes, engine::Link},
    {"Unlink", "s", Counted::Yes, engine::Unlink},
    {"Exit", nullptr, Counted::Yes, engine::Exit},
    {"Addtol", "s", Counted::Yes, engine::Addtol},
    {"Remtol", "s", Counted::Yes, engine::Remtol},
    {"SetCursor", "s", Counted::Yes, engine::SetCursor},
    {"SetCursorPos", "ii", Counted::Yes, engine::SetCursorPos},
    {"ChangeCursor", "si", Counted::Yes, engine::ChangeCursor},
    {"GetTool", "ii", Counted::Yes, engine::GetTool},
    {"ChangeZ", "sisi", Counted::Yes, engine::ChangeZ},
    {"BShift", "i", Counted::Yes, engine::BShift},
    {"Block", "i", Counted::Yes, engine::Block},
    {"StartMusic", "s", Counted::Yes, engine::StartMusic},
    {"SetStable", "ssii", Counted::Yes, engine::SetStable},
    {"RetGame", "|ss", Counted::Yes, engine::RetGame},
    {"CallMenu", nullptr, Counted::Yes, engine::CallMenu},
    {"GetToolBound", "i", Counted::Yes, engine::GetToolBound},
    {"IncTool", "i", Counted::Yes, engine::IncTool},
    {"DoScreenshot", "s|ii", Counted::No, engine::DoScreenshot},
    {"Save", "s", Counted::No, engine::Save},
    {"Load", "s", Counted::No, engine::Load},
    {"NewGame", nullptr, Counted::No, engine::NewGame},
    {"GetState", nullptr, Counted::Yes, engine::GetState},
    {"SetWParam", "ss", Counted::No, engine::SetWParam},
    {"GetOption", "i", Counted::No, engine::GetOption},
    {"SetOption", "ii", Counted::No, engine::SetOption},
    {"Test", "i", Counted::Yes, engine::Test},
    {"ObjZ", "si", Counted::No, engine::ObjZ},
    {"Connect", "sO", Counted::Yes, engine::Connect},
    {"GetList", "s", Counted::Yes, engine::GetList},
    {"SetToolbar", "s", Counted::Yes, engine::SetToolbar},
    {"SetReverb", "O|OO", Counted::Yes, engine::SetReverb},
    {"SetMult", "ss", Counted::Yes, engine::SetMult},
    {"StartAvi", "ss", Counted::Yes, engine::StartAvi},
    {"PlaySound", "si", Counted::Yes, engine::PlaySound},
    {"SetLink", "ss", Counted::Yes, engine::SetLink},
    {"SetSurfaces", "O", Counted::Yes, engine::SetSurfaces},
    {"SetSurface", "i", Counted::Yes, engine::SetSurface},
    {"GetColNum", "sii", Counted::Yes, engine::GetColNum},
    {"GetShift", nullptr, Counted::Yes, engine::GetShift},
    {"SetCamera", "iiii", Counted::Yes, engine::SetCamera},
    {"GetHeroes", "s", Counted::Yes, engine::GetHeroes},
    {"AnimGamma", "fi", Counted::Yes, engine::AnimGamma},
    {"SetAnimFPS", "si", Counted::Yes, engine::SetAnimFPS},
    {"AnimPause", "si", Counted::Yes, engine::AnimPause},
};
constexpr size_t kEngineFunctionCount = std::size(kEngineFunctions);
// Pins the table at 77 entries; adding or removing one breaks the build until this count changes
// too.
static_assert(kEngineFunctionCount == 77);

// Null until BindEngineHost; RunEngineFunction and AddEngineFunction dereference it without a
// check.
ScriptHost* g_host = nullptr;

// Each instantiation is bound to one table slot by Index; the self argument that Python passes is
// ignored.
template <size_t Index>
PyObject* dispatch(PyObject*, PyObject* args) {
    return RunEngineFunction(kEngineFunctions[Index], args);
}

// Each entry: the name, its own dispatcher, the arguments passed as one tuple (flags 1), no
// documentation. A terminating empty entry ends the table.
template <size_t... Index>
constexpr std::array<PyMethodDef, kEngineFunctionCount + 1> makeMethodTable(std::index_sequence<Index...>) {
    // The pack expansion yields one definition per entry, in table order, followed by the null
    // sentinel that Python needs to find the end.
    return {{PyMethodDef{kEngineFunctions[Index].name, &dispatch<Index>, METH_VARARGS, nullptr}...,
             PyMethodDef{nullptr, nullptr, 0, nullptr}}};
}

// Kept non-const because PyModuleDef holds a non-const PyMethodDef pointer.
std::array<PyMethodDef, kEngineFunctionCount + 1> g_methods =
    makeMethodTable(std::make_index_sequence<kEngineFunctionCount>{});

// A size of -1 means the module keeps no per-module state; no docstring and no slots or hooks are
// given.
PyModuleDef g_engineModule = {
    PyModuleDef_HEAD_INIT, "engine", nullptr, -1, g_methods.data(), nullptr, nullptr, nullptr, nullptr,
};

// Functions added after start-up carry their entry in a capsule as the function's self object.
constexpr const char* kCapsuleName = "quillmark.engine_function";

// PyCapsule_GetPointer sets an exception and returns null when self is not a capsule of this name,
// so null passes straight back to the interpreter.
PyObject* dispatchAdded(PyObject* self, PyObject* args) {
    auto* function = static_cast<const EngineFunction*>(PyCapsule_GetPointer(self, kCapsuleName));
    return function ? RunEngineFunction(*function, args) : nullptr;
}

} // namespace

std::span<const EngineFunction> EngineFunctionTable() {
    return kEngineFunctions;
}

void BindEngineHost(ScriptHost* host) {
    g_host = host;
}

// Each call creates a fresh module object from the same definition and method table.
PyObject* CreateEngineModule() {
    return PyModule_Create(&g_engineModule);
}

// For example, a cancelled Goto while the host drains sets aborted and returns null. Any other
// function while cancelled returns None without parsing, counting or running its body.
PyObject* RunEngineFunction(const EngineFunction& function, PyObject* args) {
    ScriptHost& host = *g_host;
    PyObject* result;
    if (host.cancel) {
        // A cancelled script gives up: nothing happens until its call returns. A walk that a
        // script waits for ends it with an error (null without an exception, which the
        // interpreter turns into its SystemError) that the error report then discards.
        if (function.onCancel == CancelRule::AbortWhileDraining && host.isDraining()) {
            host.aborted = true;
            result = nullptr;
        } else {
            result = EngineCall::None();
        }
    } else {
        EngineCall call(function, host, args);
        if (call.parse()) {
            // Only counted functions add to engineCallCount, and only once the arguments parse; a
            // body that fails afterwards has already been counted.
            if (function.counted == Counted::Yes)
                ++host.engineCallCount;
            result = function.body(call);
        } else {
            // convert has already set the exception.
            result = nullptr;
        }
    }
    // Every call is traced, including cancelled ones and failures, where the result is null.
    if (Trace().isOpen())
        Trace().engineCall(function.name, TraceArgsOf(args), TraceValueOf(result));
    return result;
}

// A deque never moves existing elements on emplace_back, so definitions held by earlier function
// objects stay valid. The capsule has no destructor and only points at the caller's entry, which
// must therefore outlive the function.
bool AddEngineFunction(const EngineFunction& function) {
    // The method definition must outlive the function object; entries are never removed.
    static std::deque<PyMethodDef> definitions;
    PyMethodDef& definition =
        definitions.emplace_back(PyMethodDef{function.name, &dispatchAdded, METH_VARARGS, nullptr});
    // The capsule stores a non-const pointer; dispatchAdded casts it back to const.
    PyObject* self = PyCapsule_New(const_cast<EngineFunction*>(&function), kCapsuleName, nullptr);
    if (!self)
        return false;
    PyObject* callable = PyCFunction_NewEx(&definition, self, nullptr);
    // The function object holds its own reference to the capsule, so this one is released.
    Py_DECREF(self);
    if (!callable)
        return false;
    // Adds the function to the host's engine module, replacing any attribute of the same name.
    const int status = PyObject_SetAttrString(g_host->engineModule(), function.name, callable);
    Py_DECREF(callable);
    return status == 0;
}

// A body that raises NotImplementedError naming the function, as "engine.<name> is not built yet".
PyObject* RaiseNotBuilt(EngineCall& call) {
    PyErr_Format(PyExc_NotImplementedError, "engine.%s is not built yet", call.function().name);
    return nullptr;
}

} // namespace qm
