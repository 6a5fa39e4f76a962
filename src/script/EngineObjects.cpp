#include "app/Game.h"
#include "app/Level.h"
#include "app/Runtime.h"
#include "media/Display.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/EngineModule.h"
#include "script/ScriptHost.h"
#include "world/ActiveZone.h"
#include "world/Animation.h"
#include "world/PassiveZone.h"
#include "world/StableObject.h"
#include "world/Toolbar.h"
#include "world/VisibleObject.h"

#include <memory>
#include <optional>
#include <vector>

#include <Python.h>

namespace qm::engine {

// Engine functions for objects, animations and the level. The common steps (cancel, arguments, counting,
// trace) have run before a body starts; see EngineModule.h. What acts on the current level does nothing
// while there is none (a module's top-level code while "init" is imported), what acts on an animation
// does nothing for a name that the current level lacks, and the functions that act on the display alone
// do nothing before the display exists.
namespace {

Level* currentLevel() {
    return g_game ? g_game->currentLevel() : nullptr;
}

Animation* animationNamed(const std::string& name) {
    return g_game ? g_game->FindAnimation(name.c_str()) : nullptr;
}

// The lists of levels and of the display have fixed room; a script that goes beyond it learns so at once.
PyObject* raiseFull(EngineCall& call, const char* what, int32_t capacity) {
    PyErr_Format(PyExc_RuntimeError, "engine.%s: %s holds %d already", call.function().name, what,
                 int(capacity));
    return nullptr;
}

PyObject* addObject(EngineCall& call, std::unique_ptr<SceneObject> object) {
    Level* level = currentLevel();
    if (level && !level->AddObject(std::move(object)))
        return raiseFull(call, "the level's list of objects", Level::kMaxObjects);
    return EngineCall::None();
}

// An animation of the display's lists (cursors, toolbars, tools), playing its frames over and over (or,
// with a rate of 0 or less, a talk of no entries, which plays nothing).
std::unique_ptr<Animation> displayAnimation(const std::string& name, const std::string& resource,
                                            int32_t fps) {
    auto animation = std::make_unique<Animation>(name.c_str(), resource.c_str(), fps, nullptr);
    animation->start(1, LoopMode::Loop, nullptr, -1, WaitMode::Off);
    return animation;
}

} // namespace

PyObject* LoadLevel(EngineCall& call) {
    if (g_game)
        g_game->RequestLevel(call.text(0).c_str(), call.text(1).c_str());
    return EngineCall::None();
}

PyObject* LoadBack(EngineCall& call) {
    if (Level* level = currentLevel())
        level->SetBackground(call.text(0).c_str());
    else if (g_display)
        g_display->SetBackground(call.text(0).c_str());
    return EngineCall::None();
}

PyObject* LoadMask(EngineCall& call) {
    if (Level* level = currentLevel())
        level->SetMask(call.text(0).c_str());
    return EngineCall::None();
}

PyObject* AddVisible(EngineCall& call) {
    return addObject(call, std::make_unique<VisibleObject>(call.text(0).c_str(), call.integer(1),
                                                           call.integer(2), call.integer(3) != 0));
}

PyObject* AddActive(EngineCall& call) {
    const Rect rect{call.integer(1), call.integer(2), call.integer(3), call.integer(4)};
    return addObject(call, std::make_unique<ActiveZone>(call.text(0).c_str(), rect, call.integer(5),
                                                        call.integer(6), call.integer(7) != 0));
}

// The polygon comes as a list of integers: x0, y0, x1, y1, ...
PyObject* AddPassive(EngineCall& call) {
    PyObject* list = call.object(1);
    if (!list)
        return nullptr; // the conversion guarantees the argument
    if (!PyList_Check(list)) {
        PyErr_Format(PyExc_TypeError, "engine.AddPassive: the polygon must be a list of integers, not %s",
                     Py_TYPE(list)->tp_name);
        return nullptr;
    }
    const Py_ssize_t count = PyList_GET_SIZE(list);
    if (count > PassiveZone::kMaxValues) {
        PyErr_Format(PyExc_ValueError, "engine.AddPassive: a polygon holds at most %d values, not %zd",
                     int(PassiveZone::kMaxValues), count);
        return nullptr;
    }
    std::vector<int32_t> values;
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PyList_GET_ITEM(list, i);
        const long value = PyLong_Check(item) ? PyLong_AsLong(item) : -1;
        if (!PyLong_Check(item) || (value == -1 && PyErr_Occurred()) || value < INT32_MIN ||
            value > INT32_MAX) {
            if (!PyErr_Occurred() || PyErr_ExceptionMatches(PyExc_OverflowError)) {
                PyErr_Clear();
                PyErr_Format(PyExc_TypeError,
                             "engine.AddPassive: value %zd of the polygon is no 32-bit integer", i);
            }
            return nullptr;
        }
        values.push_back(int32_t(value));
    }
    return addObject(call, std::make_unique<PassiveZone>(call.text(0).c_str(), values, call.integer(2),
                                                         call.integer(3), call.integer(4) != 0));
}

PyObject* AddAnim(EngineCall& call) {
    Level* level = currentLevel();
    if (level && !level->AddAnimation(std::make_unique<Animation>(call.text(0).c_str(), call.text(1).c_str(),
                                                                  call.integer(2), call.object(3))))
        return raiseFull(call, "the level's animation list", Level::kMaxAnimations);
    return EngineCall::None();
}

PyObject* AddPortal(EngineCall& call) {
    Level* level = currentLevel();
    if (level && !level->AddEntryPoint(call.text(0).c_str(), call.integer(1), call.integer(2)))
        return raiseFull(call, "the level's list of entry points", Level::kMaxEntryPoints);
    return EngineCall::None();
}

PyObject* AddStable(EngineCall& call) {
    if (g_display)
        g_display->AddStable(call.text(0).c_str(), call.integer(1), call.integer(2), call.integer(3));
    return EngineCall::None();
}

PyObject* AddCursor(EngineCall& call) {
    if (!g_display)
        return EngineCall::None();
    std::unique_ptr<Animation> cursor = displayAnimation(call.text(0), call.text(1), call.integer(2));
    if (!g_display->addCursorAnimation(cursor.get()))
        return raiseFull(call, "the list of cursors", Display::kMaxCursors);
    cursor.release(); // the display's now
    return EngineCall::None();
}

// The toolbar's picture plays as an animation of the display; the toolbar becomes the current one.
PyObject* AddToolbar(EngineCall& call) {
    if (!g_display)
        return EngineCall::None();
    const std::string& name = call.text(0);
    std::unique_ptr<Animation> animation = displayAnimation(name, call.text(7), call.integer(8));
    auto toolbar = std::make_unique<Toolbar>(call.integer(1), call.integer(2), call.integer(3),
                                             call.integer(4), call.integer(5), call.integer(6), name.c_str());
    if (g_display->toolbarAnimationCount() >= Display::kMaxToolbarAnimations)
        return raiseFull(call, "the list of toolbar and tool animations", Display::kMaxToolbarAnimations);
    if (!g_display->addToolbar(toolbar.get()))
        return g_display->toolbarCount() >= Display::kMaxToolbars
                   ? raiseFull(call, "the display's list of toolbars", Display::kMaxToolbars)
                   : raiseFull(call, "the display's list of objects", Display::kMaxObjects);
    toolbar.release(); // the display's now
    g_display->addToolbarAnimation(animation.release());
    return EngineCall::None();
}

// A tool plays as an animation of the display and is an item of every toolbar (whether one is current
// or not); nothing happens before the first toolbar.
PyObject* AddTool(EngineCall& call) {
    if (!g_display || g_display->toolbarCount() == 0)
        return EngineCall::None();
    const std::string& name = call.text(0);
    if (g_display->toolbarAnimationCount() >= Display::kMaxToolbarAnimations)
        return raiseFull(call, "the list of toolbar and tool animations", Display::kMaxToolbarAnimations);
    std::unique_ptr<Animation> animation = displayAnimation(name, call.text(1), call.integer(2));
    auto tool = std::make_unique<StableObject>(name.c_str(), 0, 2, false);
    if (!g_display->addTool(tool.get()))
        return raiseFull(call, "the display's list of objects", Display::kMaxObjects);
    tool.release(); // the display's now
    g_display->addToolbarAnimation(animation.release());
    return EngineCall::None();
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
    Animation* animation = animationNamed(call.text(1));
    if (!animation)
        return EngineCall::None();
    animation->start(call.integer(0), call.integer(2) != 0 ? LoopMode::Loop : LoopMode::Once,
                     call.has(3) ? call.text(3).c_str() : nullptr, call.integer(4, -1), WaitMode::Off);
    return EngineCall::None();
}

// AStartW(name [, ignored, last]) or AStartW(first, name [, last]): plays the animation once (a talk: to
// the end of its list) and waits until it stops, with the player's input blocked meanwhile. An unknown
// name (or none) does not wait.
PyObject* AStartW(EngineCall& call) {
    ScriptHost& host = call.host();
    PyObject* first = call.object(0);
    if (!first)
        return nullptr; // the conversion guarantees the argument
    int32_t firstFrame = 1;
    std::string name;
    if (PyUnicode_Check(first) || PyBytes_Check(first)) {
        EngineArgs text;
        PyObject* args = PyTuple_Pack(1, first);
        const bool converted = args && text.convert("AStartW", "s", args, host.mode());
        Py_XDECREF(args);
        if (!converted)
            return nullptr;
        name = text[0].text;
    } else {
        EngineArgs number;
        PyObject* args = PyTuple_Pack(1, first);
        const bool converted = args && number.convert("AStartW", "i", args, host.mode());
        Py_XDECREF(args);
        if (!converted)
            return nullptr;
        firstFrame = number[0].integer;
        if (call.has(1))
            name = call.text(1);
    }
    Animation* animation = name.empty() && !call.has(1) ? nullptr : animationNamed(name);

    if (g_game)
        g_game->ChangeInputBlock(true);
    if (animation) {
        animation->start(firstFrame, LoopMode::Once, nullptr, call.integer(2, -1), WaitMode::On);
        // The animation's end gives this script its turn; an animation destroyed meanwhile (a new
        // game) ends the wait too.
        const std::weak_ptr<const void> alive = animation->lifetime();
        while (!alive.expired() && animation->running()) {
            if (!host.YieldTurn())
                break; // a module's top-level code: no frame can run while the import waits
        }
    }
    host.cancel = false;
    if (g_game)
        g_game->ChangeInputBlock(false);
    return EngineCall::None();
}

PyObject* AStop(EngineCall& call) {
    Animation* animation = animationNamed(call.text(0));
    return EngineCall::Integer(animation ? animation->stop() : -1);
}

PyObject* AnimPause(EngineCall& call) {
    if (Animation* animation = animationNamed(call.text(0)))
        animation->pause(call.integer(1) != 0);
    return EngineCall::None();
}

PyObject* SetAnimFPS(EngineCall& call) {
    if (Animation* animation = animationNamed(call.text(0)))
        animation->setFps(call.integer(1));
    return EngineCall::None();
}

PyObject* SetMult(EngineCall& call) {
    if (Animation* animation = animationNamed(call.text(0)))
        animation->setResource(call.text(1).c_str());
    return EngineCall::None();
}

PyObject* ChangeZ(EngineCall& call) {
    if (Animation* animation = animationNamed(call.text(0)))
        animation->addDepthCue(call.integer(1), call.text(2).c_str(), call.integer(3));
    return EngineCall::None();
}

PyObject* Connect(EngineCall& call) {
    if (Animation* animation = animationNamed(call.text(0)))
        animation->connect(call.object(1));
    return EngineCall::None();
}

PyObject* GetList(EngineCall& call) {
    Animation* animation = animationNamed(call.text(0));
    return animation ? animation->list() : EngineCall::None();
}

PyObject* GetColNum(EngineCall& call) {
    Animation* animation = animationNamed(call.text(0));
    return EngineCall::Integer(animation ? animation->columnNumber(call.integer(1), call.integer(2)) : -1);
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
    if (Level* level = currentLevel())
        level->SetPerspective(call.real(0), call.real(1), call.real(2));
    return EngineCall::None();
}

PyObject* BShift(EngineCall& call) {
    const int32_t x = call.integer(0) < 0 ? -1 : call.integer(0);
    if (Level* level = currentLevel())
        level->SetFixedScroll(x);
    else if (g_display)
        g_display->setFixedScroll(x);
    return EngineCall::None();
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
