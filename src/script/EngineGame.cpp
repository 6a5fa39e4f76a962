#include "app/Runtime.h"
#include "media/Display.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/EngineModule.h"

#include <Python.h>

namespace qm::engine {

// Engine functions for sound, movies, game state, options and timers. The common steps (cancel, arguments,
// counting, trace) have run before a body starts; see EngineModule.h.

PyObject* PlaySound(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* StartMusic(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetReverb(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* StartAvi(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Block(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Exit(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* NewGame(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* CallMenu(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* RetGame(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Save(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* Load(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* GetState(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetWParam(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* GetOption(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetOption(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* SetTimer(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* KillTimer(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* IsFileExist(EngineCall& call) {
    return RaiseNotBuilt(call);
}

PyObject* DoScreenshot(EngineCall& call) {
    if (!g_display)
        return EngineCall::Integer(0);
    return EngineCall::Integer(
        g_display->DoScreenshot(call.text(0).c_str(), call.integer(1, -1), call.integer(2, -1)));
}

} // namespace qm::engine
