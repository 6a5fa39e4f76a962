#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/EngineModule.h"

#include <Python.h>

namespace qm::engine {

// Engine functions for objects, animations and the level. The common steps (cancel, arguments, counting,
// trace) have run before a body starts; see EngineModule.h.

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
    return RaiseNotBuilt(call);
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
    return RaiseNotBuilt(call);
}

PyObject* Hide(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Clear(EngineCall& call) {
    return RaiseNotBuilt(call);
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
    return RaiseNotBuilt(call);
}

PyObject* SetStable(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* DirectSetxy(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetToolbar(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Addtol(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Remtol(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* GetTool(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* GetToolBound(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* IncTool(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetCursor(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetCursorPos(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* ChangeCursor(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetFocus(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* BShift(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* GetShift(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetCamera(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* AnimGamma(EngineCall& call) {
    return RaiseNotBuilt(call);
}

// No effect besides the count, which the common steps have made.
PyObject* Test(EngineCall&) {
    return EngineCall::None();
}

} // namespace qm::engine
