#include "app/Runtime.h"
#include "media/Display.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/EngineModule.h"

#include <optional>

#include <Python.h>

namespace qm::engine {

// Engine functions for objects, animations and the level. The common steps (cancel, arguments, counting,
// trace) have run before a body starts; see EngineModule.h. The functions that act on the display alone
// do nothing before the display exists.

PyObject* LoadLevel(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* LoadBack(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* LoadMask(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* AddVisible(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* AddActive(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* AddPassive(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* AddAnim(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* AddPortal(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* AddStable(EngineCall& call) {
    if (g_display)
        g_display->AddStable(call.text(0).c_str(), call.integer(1), call.integer(2), call.integer(3));
    return EngineCall::None();
}

PyObject* AddCursor(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* AddToolbar(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* AddTool(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Show(EngineCall& call) {
    if (g_display)
        g_display->Show(call.text(0).c_str());
    return EngineCall::None();
}

PyObject* Hide(EngineCall& call) {
    if (g_display)
        g_display->Hide(call.text(0).c_str());
    return EngineCall::None();
}

PyObject* Clear(EngineCall& call) {
    if (g_display)
        g_display->Clear(call.text(0).c_str());
    return EngineCall::None();
}

PyObject* AStart(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* AStartW(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* AStop(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* AnimPause(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetAnimFPS(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetMult(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* ChangeZ(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Connect(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* GetList(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* GetColNum(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* ObjZ(EngineCall& call) {
    if (g_display)
        g_display->ObjZ(call.text(0).c_str(), call.integer(1));
    return EngineCall::None();
}

PyObject* SetStable(EngineCall& call) {
    if (g_display)
        g_display->SetStable(call.text(0).c_str(), call.text(1).c_str(), call.integer(2), call.integer(3));
    return EngineCall::None();
}

PyObject* DirectSetxy(EngineCall& call) {
    if (g_display)
        g_display->DirectSetxy(call.text(0).c_str(), call.integer(1), call.integer(2));
    return EngineCall::None();
}

PyObject* SetToolbar(EngineCall& call) {
    if (g_display)
        g_display->SetToolbar(call.text(0).c_str());
    return EngineCall::None();
}

PyObject* Addtol(EngineCall& call) {
    if (g_display)
        g_display->Addtol(call.text(0).c_str());
    return EngineCall::None();
}

PyObject* Remtol(EngineCall& call) {
    if (g_display)
        g_display->Remtol(call.text(0).c_str());
    return EngineCall::None();
}

PyObject* GetTool(EngineCall& call) {
    return EngineCall::Text(g_display ? g_display->GetTool(call.integer(0), call.integer(1)) : "");
}

PyObject* GetToolBound(EngineCall& call) {
    const std::optional<bool> bound = g_display ? g_display->GetToolBound(call.integer(0)) : std::nullopt;
    return bound ? EngineCall::Integer(*bound ? 1 : 0) : EngineCall::None();
}

PyObject* IncTool(EngineCall& call) {
    if (g_display)
        g_display->IncTool(call.integer(0));
    return EngineCall::None();
}

PyObject* SetCursor(EngineCall& call) {
    if (g_display)
        g_display->SetCursor(call.text(0).c_str());
    return EngineCall::None();
}

PyObject* SetCursorPos(EngineCall& call) {
    if (g_display)
        g_display->SetCursorPos(call.integer(0), call.integer(1));
    return EngineCall::None();
}

PyObject* ChangeCursor(EngineCall& call) {
    if (g_display)
        g_display->ChangeCursor(call.text(0).c_str(), call.integer(1));
    return EngineCall::None();
}

PyObject* SetFocus(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* BShift(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* GetShift(EngineCall&) {
    return EngineCall::Integer(g_display ? g_display->GetShift() : 0);
}

PyObject* SetCamera(EngineCall& call) {
    if (g_display)
        g_display->SetCamera(call.integer(0), call.integer(1), call.integer(2), call.integer(3));
    return EngineCall::None();
}

PyObject* AnimGamma(EngineCall& call) {
    if (g_display)
        g_display->AnimGamma(call.real(0), call.integer(1));
    return EngineCall::None();
}

// No effect besides the count, which the common steps have made.
PyObject* Test(EngineCall&) {
    return EngineCall::None();
}

} // namespace qm::engine
