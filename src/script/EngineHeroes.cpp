#include "app/Game.h"
#include "app/Runtime.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/EngineModule.h"
#include "script/ScriptHost.h"
#include "world/Hero.h"
#include "world/HeroList.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <Python.h>

namespace qm::engine {

// Engine functions for heroes. The common steps (cancel, arguments, counting, trace) have run
// before a body starts; see EngineModule.h. They work on the runtime's own heroes' list; while the
// game has none (a module's top-level code during the import of "init", or a game whose heroes are
// another roster) they do nothing, answer 0 and never wait.
namespace {

HeroList* heroList() {
    return g_game ? dynamic_cast<HeroList*>(g_game->heroes()) : nullptr;
}

Hero* heroNamed(const std::string& name) {
    HeroList* heroes = heroList();
    return heroes ? heroes->find(name.c_str()) : nullptr;
}

// The frame rates of AddHero and ReloadBase: arguments 3 to 10.
std::array<int32_t, Hero::kDirections> frameRates(const EngineCall& call) {
    std::array<int32_t, Hero::kDirections> fps{};
    for (size_t d = 0; d < fps.size(); ++d)
        fps[d] = call.integer(3 + d);
    return fps;
}

// Waits, giving the main loop its frames, while `walking` says so; a cancel (the game draining the
// script) or a wait that cannot be (a module's top-level code) ends it.
template <typename Walking>
void waitForWalks(ScriptHost& host, Walking walking) {
    if (host.isDraining())
        return;
    while (walking()) {
        if (!host.YieldTurn() || host.isDraining())
            return;
    }
}

// AddHero's footstep cues: a list with one list of integers per walking direction, pairs of walk
// frame and sound index. Only the first eight lists count, and of each only the first ten values;
// directions without a list have no footsteps. False with a Python exception set when the lists or
// their values are of the wrong kind.
bool readCues(EngineCall& call, PyObject* cues, Hero& hero) {
    if (!PyList_Check(cues)) {
        PyErr_Format(PyExc_TypeError, "engine.AddHero: the footstep cues must be a list of lists, not %s",
                     Py_TYPE(cues)->tp_name);
        return false;
    }
    const Py_ssize_t directions = std::min<Py_ssize_t>(PyList_GET_SIZE(cues), Hero::kDirections);
    for (Py_ssize_t d = 0; d < directions; ++d) {
        PyObject* inner = PyList_GET_ITEM(cues, d);
        if (!PyList_Check(inner)) {
            PyErr_Format(PyExc_TypeError, "engine.AddHero: the cues of direction %zd must be a list, not %s",
                         d, Py_TYPE(inner)->tp_name);
            return false;
        }
        const Py_ssize_t count = std::min<Py_ssize_t>(PyList_GET_SIZE(inner), Hero::kMaxCueValues);
        PyObject* slice = PyList_GetSlice(inner, 0, count);
        PyObject* tuple = slice ? PyList_AsTuple(slice) : nullptr;
        Py_XDECREF(slice);
        EngineArgs values;
        const bool converted = tuple && values.convert("AddHero", std::string(size_t(count), 'i').c_str(),
                                                       tuple, call.host().mode());
        Py_XDECREF(tuple);
        if (!converted)
            return false;
        std::array<int32_t, Hero::kMaxCueValues> numbers{};
        for (size_t i = 0; i < values.given(); ++i)
            numbers[i] = values[i].integer;
        hero.setCues(int32_t(d), numbers.data(), int32_t(values.given()));
    }
    return true;
}

} // namespace

// AddHero(name, folder, radius, fps0 ... fps7 [, cues]).
PyObject* AddHero(EngineCall& call) {
    auto hero =
        std::make_unique<Hero>(call.text(0).c_str(), call.text(1).c_str(), call.integer(2), frameRates(call));
    if (PyObject* cues = call.object(11); cues && !readCues(call, cues, *hero))
        return nullptr;
    HeroList* heroes = heroList();
    std::string error;
    if (heroes && !heroes->add(std::move(hero), error)) {
        PyErr_Format(PyExc_RuntimeError, "engine.AddHero: %s", error.c_str());
        return nullptr;
    }
    return EngineCall::None();
}

PyObject* ReloadBase(EngineCall& call) {
    if (HeroList* heroes = heroList())
        heroes->reloadBase(call.text(0).c_str(), call.text(1).c_str(), call.integer(2), frameRates(call));
    return EngineCall::None();
}

// Goto(name, x, y [, which]): the walk, then the wait until no hero walks (with `which` given and not
// -1: until the primary hero stands). A cancel while the game drains the script ends the script with
// the error that the error report discards.
PyObject* Goto(EngineCall& call) {
    ScriptHost& host = call.host();
    HeroList* heroes = heroList();
    const int32_t which = call.integer(3, -1);
    if (heroes)
        heroes->walkRequest(call.text(0).c_str(), call.integer(1), call.integer(2), true);
    waitForWalks(host, [heroes, which] {
        if (!heroes)
            return false;
        return heroes->primary() && which != -1 ? heroes->primaryWalking() : heroes->anyWalking();
    });
    if (host.isDraining()) {
        host.aborted = true;
        return nullptr;
    }
    return EngineCall::None();
}

PyObject* Goto1(EngineCall& call) {
    if (HeroList* heroes = heroList())
        heroes->walkRequest(call.text(0).c_str(), call.integer(1), call.integer(2), true);
    return EngineCall::None();
}

// GotoPortal(entry [, face]): the primary hero's party walks to the entry point, then the wait until
// no hero walks. A cancel ends the wait without an error.
PyObject* GotoPortal(EngineCall& call) {
    HeroList* heroes = heroList();
    if (heroes)
        heroes->walkToEntry(call.text(0).c_str(), call.integer(1, 1) > 0);
    waitForWalks(call.host(), [heroes] { return heroes && heroes->anyWalking(); });
    return EngineCall::None();
}

PyObject* Setxy(EngineCall& call) {
    if (HeroList* heroes = heroList())
        heroes->place(call.text(0).c_str(), call.integer(1), call.integer(2));
    return EngineCall::None();
}

PyObject* StopHero(EngineCall& call) {
    if (HeroList* heroes = heroList())
        heroes->stop(call.text(0).c_str());
    return EngineCall::None();
}

PyObject* SetRadius(EngineCall& call) {
    if (Hero* hero = heroNamed(call.text(0)))
        hero->setRadius(call.integer(1));
    return EngineCall::None();
}

PyObject* Primary(EngineCall& call) {
    if (HeroList* heroes = heroList())
        heroes->makePrimary(call.text(0).c_str());
    return EngineCall::None();
}

PyObject* Link(EngineCall& call) {
    if (HeroList* heroes = heroList())
        heroes->link(call.text(0).c_str(), call.text(1).c_str());
    return EngineCall::None();
}

PyObject* Unlink(EngineCall& call) {
    if (HeroList* heroes = heroList())
        heroes->unlink(call.text(0).c_str());
    return EngineCall::None();
}

PyObject* SetLink(EngineCall& call) {
    if (Hero* hero = heroNamed(call.text(0)))
        hero->setLevelName(call.text(1).c_str());
    return EngineCall::None();
}

PyObject* GetHeroes(EngineCall& call) {
    HeroList* heroes = heroList();
    const Hero* hero = heroes ? heroes->find(call.text(0).c_str()) : nullptr;
    return EngineCall::Integer(hero && heroes->isPresent(*hero) ? 1 : 0);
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
