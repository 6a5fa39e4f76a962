#include "world/Animation.h"

#include "app/Runtime.h"
#include "media/MultStream.h"
#include "media/ResourceKind.h"
#include "media/ResourceManager.h"
#include "media/SoundSystem.h"
#include "platform/FixedText.h"
#include "platform/GamePaths.h"
#include "script/PythonScope.h"
#include "script/ScriptHost.h"
#include "world/AnimationStage.h"
#include "world/FrameTiming.h"
#include "world/RecordIo.h"

#include <climits>
#include <cstring>
#include <string>

#include <Python.h>

namespace qm {
namespace {

AnimationStage* g_stage = nullptr;

// The one counter of the lip-sync choice, shared by every animation.
int32_t g_lipSyncCounter = 0;

// The latin-1 bytes of a str (or the bytes of a bytes object); false for anything else.
bool textOf(PyObject* object, std::string& text) {
    if (PyBytes_Check(object)) {
        text.assign(PyBytes_AS_STRING(object), size_t(PyBytes_GET_SIZE(object)));
        return true;
    }
    if (!PyUnicode_Check(object))
        return false;
    PyObject* bytes = PyUnicode_AsLatin1String(object);
    if (!bytes) {
        PyErr_Clear();
        return false;
    }
    text.assign(PyBytes_AS_STRING(bytes), size_t(PyBytes_GET_SIZE(bytes)));
    Py_DECREF(bytes);
    return true;
}

// An int of the signed 32-bit range (bools too); false for anything else.
bool intOf(PyObject* object, int32_t& value) {
    if (!PyLong_Check(object))
        return false;
    int overflow = 0;
    const long long wide = PyLong_AsLongLongAndOverflow(object, &overflow);
    if (overflow != 0 || wide < INT32_MIN || wide > INT32_MAX) {
        PyErr_Clear();
        return false;
    }
    value = int32_t(wide);
    return true;
}

SoundSystem* sound() {
    return g_sound;
}

bool soundActive(const std::string& name) {
    return sound() && sound()->isActive(name.c_str());
}

// The mouth code of the speech that plays now.
int32_t lipSyncCode() {
    return sound() ? sound()->lipSyncValue() & 3 : 0;
}

bool isSoundCue(int32_t kind) {
    return kind >= 0 || kind < -9;
}

} // namespace

void AnimationStage::Set(AnimationStage* stage) {
    g_stage = stage;
}

AnimationStage* AnimationStage::Current() {
    return g_stage;
}

// One entry of the cue list, read from its script list. An entry that is no list of four items of the
// right kinds is passed over.
struct Animation::Cue {
    int32_t frame = 0;
    int32_t kind = 0;
    std::string key;
    std::string sound; // the value, for sound cues
    int32_t value = 0; // the value, for depth cues

    bool read(PyObject* entry) {
        if (!PyList_Check(entry) || PyList_GET_SIZE(entry) < 4)
            return false;
        if (!intOf(PyList_GET_ITEM(entry, 0), frame) || !intOf(PyList_GET_ITEM(entry, 1), kind) ||
            !textOf(PyList_GET_ITEM(entry, 2), key))
            return false;
        PyObject* item = PyList_GET_ITEM(entry, 3);
        return isSoundCue(kind) ? textOf(item, sound) : intOf(item, value);
    }
};

Animation::Animation() = default;

Animation::Animation(const char* name, const char* resourceName, int32_t fps, PyObject* cues) {
    CopyToField(m_name, sizeof m_name, name ? name : "");
    CopyToField(m_resourceName, sizeof m_resourceName, resourceName ? resourceName : "");
    m_period = PeriodForFps(fps);
    // None given for the cues is no list at all.
    if (cues && cues != Py_None) {
        PythonScope python(*g_scripts);
        m_cues = Py_NewRef(cues);
    }
    if (!isTalk())
        fetch();
}

Animation::~Animation() {
    // A sound-synchronised loop that still plays would go on without its animation.
    if (m_loopSoundKey[0] && !isTalk())
        forCueSounds([this](const Cue& cue) { return cue.kind >= 0 && cue.key == m_loopSoundKey; },
                     [](const std::string& name) { sound()->stop(name.c_str()); });
    // Only an animation that fetched its resource gives it back: one read from a saved game that was
    // refused never took it, and must not free what the running game's animations show.
    if (!isTalk() && m_resource)
        releaseResource();
    if ((m_cues || m_currentList || m_currentEntry) && g_scripts) {
        PythonScope python(*g_scripts);
        Py_CLEAR(m_cues);
        Py_CLEAR(m_currentList);
        Py_CLEAR(m_currentEntry);
    }
}

int32_t Animation::PeriodForFps(int32_t fps) {
    if (fps <= 0)
        return 0;
    return fps > 1000 ? 1 : 1000 / fps;
}

bool Animation::isNamed(std::string_view name) const {
    return FieldEquals(m_name, sizeof m_name, name);
}

// --- The resource ---

MultStream* Animation::fetch() {
    m_resource = nullptr;
    if (!g_resources || !m_resourceName[0] || ClassifyName(m_resourceName) != ResourceKind::Animation)
        return nullptr;
    auto* stream = static_cast<MultStream*>(g_resources->Get(m_resourceName));
    // A file whose header cannot be read has no frames to play.
    if (stream && stream->chunkCount() < 0)
        stream = nullptr;
    m_resource = stream;
    return stream;
}

MultStream* Animation::loadedResource() const {
    if (!g_resources || !m_resourceName[0] || ClassifyName(m_resourceName) != ResourceKind::Animation)
        return nullptr;
    const int32_t row = g_resources->find(m_resourceName);
    return row < 0 ? nullptr : static_cast<MultStream*>(g_resources->entry(row).cached);
}

void Animation::releaseResource() {
    if (g_resources && m_resourceName[0] && ClassifyName(m_resourceName) == ResourceKind::Animation)
        g_resources->Release(m_resourceName);
    m_resource = nullptr;
}

// --- The script functions ---

bool Animation::start(int32_t first, LoopMode loop, const char* endName, int32_t last, WaitMode wait) {
    if (isTalk())
        return false;
    m_loop = loop == LoopMode::Loop ? 1 : 0;
    m_hold = 0;
    m_paused = 0;
    m_running = 1;
    m_waitMode = wait == WaitMode::On ? 1 : 0;
    if (endName)
        CopyToField(m_endCall, sizeof m_endCall, std::string(kEndCallPrefix) + endName);
    else
        m_endCall[0] = '\0';
    m_frame = first;
    m_lastFrame = last;
    // A loop plays its frames again and again: read them all now rather than one by one in play.
    if (m_loop)
        if (MultStream* resource = loadedResource())
            resource->loadAll();
    return true;
}

int32_t Animation::stop() {
    turnCueSoundsOff(CueSounds::Repeating);
    m_running = 0;
    m_paused = 0;
    if (isTalk() && g_scripts) {
        PythonScope python(*g_scripts);
        Py_CLEAR(m_currentList);
        Py_CLEAR(m_currentEntry);
    }
    return m_frame;
}

void Animation::pause(bool on) {
    if (!m_running)
        return;
    m_paused = on ? 1 : 0;
    if (isTalk())
        return; // a talk's line cannot be playing while talks cannot start
    forCueSounds([](const Cue& cue) { return isSoundCue(cue.kind); },
                 [on](const std::string& name) { sound()->pause(name.c_str(), on); });
}

void Animation::setResource(const char* resourceName) {
    if (EqualsNoCase(m_resourceName, resourceName))
        return;
    releaseResource();
    CopyToField(m_resourceName, sizeof m_resourceName, resourceName);
    fetch();
}

void Animation::addDepthCue(int32_t frame, const char* objectName, int32_t z) {
    PythonScope python(*g_scripts);
    if (!m_cues) {
        m_cues = PyList_New(0);
        if (!m_cues) {
            PyErr_Clear();
            return;
        }
    }
    PyObject* key = PyUnicode_DecodeLatin1(objectName, Py_ssize_t(std::strlen(objectName)), nullptr);
    PyObject* entry = key ? Py_BuildValue("[i,i,O,i]", frame, -1, key, z) : nullptr;
    Py_XDECREF(key);
    if (!entry || !PyList_Check(m_cues) || PyList_Append(m_cues, entry) < 0)
        PyErr_Clear();
    Py_XDECREF(entry);
}

void Animation::connect(PyObject* list) {
    if (!isTalk()) {
        releaseResource();
        m_period = 0;
        m_resourceName[0] = '\0';
    }
    PythonScope python(*g_scripts);
    Py_XSETREF(m_cues, Py_XNewRef(list));
}

PyObject* Animation::list() const {
    return Py_NewRef(m_cues ? m_cues : Py_None);
}

int32_t Animation::columnNumber(int32_t frame, int32_t part) {
    MultStream* resource = fetch();
    if (!resource)
        return -1;
    const FrameRecord* record = resource->storedRecord(frame, part);
    return record ? record->number() : -1;
}

void Animation::setPartRedirect(const char* key, const char* extra) {
    CopyToField(m_partKey, sizeof m_partKey, key ? key : "");
    CopyToField(m_partExtra, sizeof m_partExtra, extra ? extra : "");
}

// --- The step ---

void Animation::step() {
    if (!m_running || m_paused)
        return;
    if (isTalk())
        return; // talks cannot start yet, so a running one cannot occur
    MultStream* resource = fetch();
    if (!resource)
        return; // nothing to show; the next step tries again
    if (!FrameStepDue(m_lastTick, int32_t(FrameTicks), m_period))
        return;

    runCues();
    if (m_lastFrame == -1 || m_lastFrame >= m_frame)
        showParts(*resource);
    if (m_lastFrame == -1)
        m_lastFrame = resource->chunkCount();
    if (m_hold)
        return;
    ++m_frame;
    if (m_lastFrame >= m_frame)
        return;
    if (m_loop) {
        m_frame = 1;
    } else if (!m_loopSoundKey[0]) {
        stop();
        callEndScript();
    }
}

void Animation::runCues() {
    if (!m_cues) {
        // A talking head without cues moves its mouth with the speech.
        if (m_hold && m_lastFrame > 0)
            m_frame = LipSyncChoice(lipSyncCode());
        return;
    }
    if (!g_scripts)
        return;
    PythonScope python(*g_scripts);
    if (!PyList_Check(m_cues))
        return;
    PyObject* cues = Py_NewRef(m_cues);
    Cue cue;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(cues); ++i) {
        if (!cue.read(PyList_GET_ITEM(cues, i)))
            continue;
        if (cue.frame == m_frame) {
            if (!isSoundCue(cue.kind)) {
                if (AnimationStage* stage = AnimationStage::Current())
                    stage->setObjectDepth(cue.key.c_str(), cue.value);
            } else if (cue.kind > 0) {
                if (!m_loopSoundKey[0]) {
                    CopyToField(m_loopSoundKey, sizeof m_loopSoundKey, cue.key);
                    CopyToField(m_loopSound, sizeof m_loopSound, cue.sound);
                    if (sound())
                        sound()->play(cue.sound.c_str(), false);
                }
            } else if (sound()) {
                sound()->play(cue.sound.c_str(), cue.kind == -10);
            }
        }
        // The cues of the running loop's sound decide where play goes while it sounds and after.
        if (isSoundCue(cue.kind) && m_loopSound[0] && EqualsNoCase(cue.sound, m_loopSound)) {
            if (soundActive(cue.sound)) {
                if (m_lipSync && cue.kind - cue.frame == 2) {
                    m_frame = cue.frame - 1 + LipSyncChoice(lipSyncCode());
                } else if (m_frame == cue.kind + 1) {
                    m_frame = cue.frame;
                    m_lipSync = 1;
                }
            } else {
                m_frame = cue.kind + 1;
                m_loopSoundKey[0] = '\0';
                m_loopSound[0] = '\0';
                m_lipSync = 0;
            }
        }
    }
    Py_DECREF(cues);
}

void Animation::showParts(MultStream& resource) {
    AnimationStage* stage = AnimationStage::Current();
    if (!stage)
        return;
    const int32_t parts = resource.recordCount(m_frame);
    char partName[FrameRecord::kNameAreaBytes + 1];
    for (int32_t i = 0; i < parts; ++i) {
        const FrameRecord* record = resource.storedRecord(m_frame, i);
        if (!record)
            continue;
        CopyToField(partName, sizeof partName, record->name());
        // While the frames follow the speech, only the mouth moves; the other layers stay.
        if (m_lipSync && std::strcmp(partName, m_loopSoundKey) != 0)
            continue;
        if (m_partKey[0] && std::strcmp(partName, m_partKey) == 0)
            stage->showPart(m_partExtra, m_resourceName, m_frame, i);
        stage->showPart(partName, m_resourceName, m_frame, i);
    }
}

void Animation::callEndScript() {
    if (!g_scripts || g_scripts->onScriptThread())
        return;
    if (m_endCall[0]) {
        const std::string function = m_endCall; // the call may restart the animation
        g_scripts->CallScript(function.c_str(), "ii", 0, 0);
    } else {
        g_scripts->CallScript(nullptr);
    }
}

// --- Sounds ---

template <typename Match, typename Act>
void Animation::forCueSounds(Match matches, Act act) {
    if (!sound() || !m_cues || !g_scripts)
        return;
    PythonScope python(*g_scripts);
    if (!PyList_Check(m_cues))
        return;
    PyObject* cues = Py_NewRef(m_cues);
    Cue cue;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(cues); ++i) {
        if (cue.read(PyList_GET_ITEM(cues, i)) && isSoundCue(cue.kind) && matches(cue) &&
            sound()->isActive(cue.sound.c_str()))
            act(cue.sound);
    }
    Py_DECREF(cues);
}

void Animation::turnCueSoundsOff(CueSounds which) {
    if (!m_running)
        return;
    if (isTalk())
        return; // a talk's line cannot be playing while talks cannot start
    forCueSounds([which](const Cue& cue) { return cue.kind != 0 || which == CueSounds::All; },
                 [](const std::string& name) { sound()->stop(name.c_str()); });
}

void Animation::leaveLevel() {
    turnCueSoundsOff(CueSounds::All);
    stop();
    if (MultStream* resource = loadedResource())
        resource->unload();
}

void Animation::skipSpeech() {
    if (!m_running || m_paused || isTalk() || !m_loopSoundKey[0])
        return;
    forCueSounds([this](const Cue& cue) { return cue.key == m_loopSoundKey; },
                 [](const std::string& name) { sound()->stop(name.c_str()); });
}

void Animation::choiceMade(int32_t) {
    if (m_choiceStart == -1)
        return; // no choice is open: talks cannot open one yet
}

// --- Saved games ---

bool Animation::save(std::FILE* file) {
    return transfer(file, false);
}

bool Animation::load(std::FILE* file) {
    return transfer(file, true);
}

bool Animation::transfer(std::FILE* file, bool reading) {
    RecordIo io(file, reading ? RecordDirection::Read : RecordDirection::Write);
    io.text(m_name, sizeof m_name);
    io.text(m_resourceName, sizeof m_resourceName);
    io.text(m_endCall, sizeof m_endCall);
    io.i32(m_lastFrame);
    io.i32(m_frame);
    io.i32(m_period);
    io.u8(m_running);
    io.u8(m_loop);
    io.u8(m_hold);
    io.i32(m_index);
    if (!io.ok() || !g_scripts)
        return false;

    PythonScope python(*g_scripts);
    if (!reading) {
        // The list follows as a script value. A list that has no such form (it holds nothing that can
        // be saved at all) is saved as no list, so that the record stays readable.
        const long at = std::ftell(file);
        uint8_t hasList = m_cues ? 1 : 0;
        io.u8(hasList);
        if (!io.ok())
            return false;
        if (hasList && !g_scripts->WriteValue(m_cues, file)) {
            if (at < 0 || std::fseek(file, at, SEEK_SET) != 0 || std::fputc(0, file) == EOF)
                return false;
        }
        return std::ferror(file) == 0;
    }

    uint8_t hasList = 0;
    io.u8(hasList);
    if (!io.ok() || hasList > 1)
        return false;
    PyObject* list = nullptr;
    if (hasList) {
        list = g_scripts->ReadValue(file);
        if (!list) {
            PyErr_Clear();
            return false;
        }
    }
    Py_XSETREF(m_cues, list);
    Py_CLEAR(m_currentList);
    Py_CLEAR(m_currentEntry);
    m_paused = 0;
    m_waitMode = 0;
    // A talk that was speaking goes on with the entry it was at.
    if (m_running && m_index != -1 && m_cues && PyList_Check(m_cues)) {
        m_currentList = Py_NewRef(m_cues);
        if (m_index >= 0 && m_index < PyList_GET_SIZE(m_cues))
            m_currentEntry = Py_NewRef(PyList_GET_ITEM(m_cues, m_index));
    }
    return true;
}

void Animation::fetchAfterLoad() {
    if (m_period >= 1)
        fetch();
}

// --- The lip-sync choice ---

int32_t Animation::LipSyncChoice(int32_t code) {
    bool first = false;
    switch (code) {
    case 0:
        g_lipSyncCounter = 0;
        return 1;
    case 2:
        g_lipSyncCounter = 0;
        return 3;
    case 1:
        first = g_lipSyncCounter == 0;
        ++g_lipSyncCounter;
        break;
    default:
        break;
    }
    if (g_lipSyncCounter > 3) {
        g_lipSyncCounter = 0;
        return first ? 1 : 2;
    }
    return first ? 2 : 1;
}

} // namespace qm
