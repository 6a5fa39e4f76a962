#include "app/Game.h"
#include "app/Runtime.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/EngineModule.h"
#include "script/ScriptHost.h"

#include <string>
#include <vector>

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

// SetSurfaces([[name, ...], ...]): the footstep sound sets, at most 10 of at most 10 names each.
PyObject* SetSurfaces(EngineCall& call) {
    PyObject* outer = call.object(0);
    if (!outer)
        return nullptr; // the conversion guarantees the argument
    if (!PyList_Check(outer)) {
        PyErr_Format(PyExc_TypeError, "engine.SetSurfaces: the sets must be a list of lists, not %s",
                     Py_TYPE(outer)->tp_name);
        return nullptr;
    }
    std::vector<std::vector<std::string>> sets;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(outer); ++i) {
        PyObject* inner = PyList_GET_ITEM(outer, i);
        if (!PyList_Check(inner)) {
            PyErr_Format(PyExc_TypeError, "engine.SetSurfaces: set %zd must be a list of sound names, not %s",
                         i, Py_TYPE(inner)->tp_name);
            return nullptr;
        }
        EngineArgs names;
        std::string format(size_t(PyList_GET_SIZE(inner)), 's');
        PyObject* tuple = PyList_AsTuple(inner);
        const bool converted = tuple && PyList_GET_SIZE(inner) <= Game::kMaxFootstepNames &&
                               names.convert("SetSurfaces", format.c_str(), tuple, call.host().mode());
        Py_XDECREF(tuple);
        if (!converted) {
            if (!PyErr_Occurred())
                PyErr_Format(PyExc_ValueError, "engine.SetSurfaces: set %zd holds more than %d names", i,
                             int(Game::kMaxFootstepNames));
            return nullptr;
        }
        sets.emplace_back();
        for (size_t k = 0; k < names.given(); ++k)
            sets.back().push_back(names[k].text);
    }
    if (g_game && !g_game->SetFootstepSounds(sets)) {
        PyErr_Format(PyExc_ValueError, "engine.SetSurfaces: at most %d sets of footstep sounds, not %zd",
                     int(Game::kMaxFootstepSets), sets.size());
        return nullptr;
    }
    return EngineCall::None();
}

PyObject* SetSurface(EngineCall& call) {
    if (g_game)
        g_game->SelectFootstepSet(call.integer(0));
    return EngineCall::None();
}

} // namespace qm::engine
