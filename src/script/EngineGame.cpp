#include "app/Game.h"
#include "app/Runtime.h"
#include "app/SavedGameLoader.h"
#include "app/ScriptTimers.h"
#include "media/Display.h"
#include "media/MusicPlayer.h"
#include "media/SoundSystem.h"
#include "platform/PlayerFiles.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/EngineModule.h"
#include "script/ScriptHost.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include <Python.h>

namespace qm::engine {

// Engine functions for sound, movies, game state, options and timers. The common steps (cancel, arguments,
// counting, trace) have run before a body starts; see EngineModule.h. The level and game requests only
// store a request in the game, which its next frame carries out.

// PlaySound(name, volume): once, at the given volume instead of the options' one.
PyObject* PlaySound(EngineCall& call) {
    if (g_sound) {
        g_sound->play(call.text(0).c_str(), false);
        g_sound->setVolume(call.text(0).c_str(), call.integer(1));
    }
    return EngineCall::None();
}

// StartMusic(name): only names the wanted track; the music fades over to it frame by frame.
PyObject* StartMusic(EngineCall& call) {
    if (g_music)
        g_music->request(call.text(0).c_str());
    return EngineCall::None();
}

// SetReverb(a [, b [, c]]): lists of integers, read up to a's length (at most 16 values); a place that
// b or c lacks, or a list left out, reads as 0.
PyObject* SetReverb(EngineCall& call) {
    std::array<std::array<int32_t, SoundSystem::kMaxReverbValues>, 3> values{};
    Py_ssize_t count = 0;
    for (size_t list = 0; list < values.size(); ++list) {
        PyObject* object = call.object(list);
        if (!object)
            continue;
        if (!PyList_Check(object)) {
            PyErr_Format(PyExc_TypeError, "engine.SetReverb: argument %zu must be a list of integers, not %s",
                         list + 1, Py_TYPE(object)->tp_name);
            return nullptr;
        }
        if (list == 0)
            count = std::min<Py_ssize_t>(PyList_GET_SIZE(object), SoundSystem::kMaxReverbValues);
        // The values are converted as integer arguments are (a float is truncated in legacy mode).
        PyObject* slice = PyList_GetSlice(object, 0, count);
        PyObject* tuple = slice ? PyList_AsTuple(slice) : nullptr;
        Py_XDECREF(slice);
        EngineArgs read;
        const std::string format(size_t(tuple ? PyTuple_GET_SIZE(tuple) : 0), 'i');
        const bool converted = tuple && read.convert("SetReverb", format.c_str(), tuple, call.host().mode());
        Py_XDECREF(tuple);
        if (!converted)
            return nullptr;
        for (size_t i = 0; i < read.given(); ++i)
            values[list][i] = read[i].integer;
    }
    if (g_sound)
        g_sound->setReverb(int32_t(count), values[0].data(), values[1].data(), values[2].data());
    return EngineCall::None();
}

// StartAvi(movie, sound): plays the movie with the sound resource as its clock and waits until it
// ends, with the player's input blocked meanwhile (a click then skips the movie). A movie that cannot
// be played returns at once and blocks nothing.
PyObject* StartAvi(EngineCall& call) {
    if (!g_game || !g_game->StartVideo(call.text(0).c_str(), call.text(1).c_str()))
        return EngineCall::None();
    ScriptHost& host = call.host();
    g_game->ChangeInputBlock(true);
    // The frame that finds the movie over gives this script its turn.
    while (g_game->isVideoPlaying()) {
        if (!host.YieldTurn())
            break; // a module's top-level code: the movie plays after the import, unwaited
    }
    // A skipped movie is no reason to give up: the script goes on normally.
    host.cancel = false;
    g_game->ChangeInputBlock(false);
    return EngineCall::None();
}

PyObject* Block(EngineCall& call) {
    if (g_game)
        g_game->ChangeInputBlock(call.integer(0) != 0);
    return EngineCall::None();
}

PyObject* Exit(EngineCall&) {
    if (g_game)
        g_game->RequestLevel("@", "");
    return EngineCall::None();
}

PyObject* NewGame(EngineCall&) {
    if (g_game)
        g_game->RequestLevel("&", "");
    return EngineCall::None();
}

PyObject* CallMenu(EngineCall&) {
    if (g_game)
        g_game->RequestLevel("*", "");
    return EngineCall::None();
}

// RetGame([level [, entry]]): back from the menu, to the level it was opened over or to the level named.
PyObject* RetGame(EngineCall& call) {
    if (g_game)
        g_game->RequestLevel(("%" + (call.has(0) ? call.text(0) : std::string())).c_str(),
                             call.has(1) ? call.text(1).c_str() : "");
    return EngineCall::None();
}

// Save(file): the whole game is written at once, inside this call. A save that fails is said on
// standard error; the script goes on either way.
PyObject* Save(EngineCall& call) {
    if (g_game && g_game->savedGames())
        g_game->savedGames()->saveGame(call.text(0).c_str());
    return EngineCall::None();
}

// Load(file): the next frame loads the saved game. The request holds the file name whole or not at all:
// a name cut to fit would load another file.
PyObject* Load(EngineCall& call) {
    const std::string request = "$" + call.text(0);
    if (request.size() >= Game::kTextBytes) {
        PyErr_Format(PyExc_ValueError, "engine.Load: a file name holds at most %d characters, not %zu",
                     int(Game::kTextBytes) - 2, call.text(0).size());
        return nullptr;
    }
    if (g_game)
        g_game->RequestLevel(request.c_str(), "");
    return EngineCall::None();
}

PyObject* GetState(EngineCall&) {
    return EngineCall::Integer(g_game ? g_game->GetState() : 0);
}

PyObject* SetWParam(EngineCall& call) {
    if (g_game)
        g_game->SetWindowParameters(call.text(0).c_str(), call.text(1).c_str());
    return EngineCall::None();
}

PyObject* GetOption(EngineCall& call) {
    return EngineCall::Integer(g_game ? g_game->GetOption(call.integer(0)) : 0);
}

PyObject* SetOption(EngineCall& call) {
    if (g_game)
        g_game->SetOption(call.integer(0), call.integer(1));
    return EngineCall::None();
}

// SetTimer(name, n): every n hundredths of a second "Click_" + name runs; a negative n removes the
// timer, an empty name clears them all (at the next frame).
PyObject* SetTimer(EngineCall& call) {
    const std::string& name = call.text(0);
    if (name.size() > ScriptTimers::kMaxNameLength) {
        PyErr_Format(PyExc_ValueError, "engine.SetTimer: a timer name holds at most %d characters, not %zu",
                     int(ScriptTimers::kMaxNameLength), name.size());
        return nullptr;
    }
    if (g_game && g_game->timers())
        g_game->timers()->set(name, ScriptTimers::IntervalOf(call.integer(1)));
    return EngineCall::None();
}

PyObject* KillTimer(EngineCall& call) {
    if (g_game && g_game->timers())
        g_game->timers()->kill(call.text(0));
    return EngineCall::None();
}

// IsFileExist(path): 1 when the file that the game would read by that name (the player's copy first)
// opens for reading. A folder is no file.
PyObject* IsFileExist(EngineCall& call) {
    const std::string path = PlayerFileForReading(call.text(0));
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return EngineCall::Integer(0);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return EngineCall::Integer(0);
    std::fclose(file);
    return EngineCall::Integer(1);
}

PyObject* DoScreenshot(EngineCall& call) {
    if (!g_display)
        return EngineCall::Integer(0);
    return EngineCall::Integer(
        g_display->DoScreenshot(call.text(0).c_str(), call.integer(1, -1), call.integer(2, -1)));
}

} // namespace qm::engine
