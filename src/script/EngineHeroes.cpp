#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/EngineModule.h"

#include <Python.h>

namespace qm::engine {

// Engine functions for heroes. The common steps (cancel, arguments, counting, trace) have run
// before a body starts; see EngineModule.h.

PyObject* AddHero(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* ReloadBase(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Goto(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Goto1(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* GotoPortal(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Setxy(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* StopHero(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetRadius(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Primary(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Link(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Unlink(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetLink(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* GetHeroes(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetSurfaces(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetSurface(EngineCall& call) {
    return RaiseNotBuilt(call);
}

} // namespace qm::engine
