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
#include "world/TalkStage.h"

#include <climits>
#include <cstring>
#include <string>

#include <Python.h>

namespace qm {
namespace {

AnimationStage* g_stage = nullptr;
TalkStage* g_talkStage = nullptr;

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

void TalkStage::Set(TalkStage* stage) {
    g_talkStage = stage;
}

TalkStage* TalkStage::Current() {
    return g_talkStage;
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

// One entry of a talk list, read from its script list [active, line, target, ...]. An entry that is
// no list, or whose first two items are no integer and no string, reads as nothing.
struct Animation::TalkEntry {
    enum class Kind { Call, Choice, Spoken };

    int32_t active = 0;
    std::string line;
    PyObject* target = nullptr; // borrowed from the entry; null when the entry has no third item
    std::string head;           // the target as a name; empty when it is no string

    bool read(PyObject* entry) {
        target = nullptr;
        head.clear();
        if (!PyList_Check(entry) || PyList_GET_SIZE(entry) < 2)
            return false;
        if (!intOf(PyList_GET_ITEM(entry, 0), active) || !textOf(PyList_GET_ITEM(entry, 1), line))
            return false;
        if (PyList_GET_SIZE(entry) >= 3) {
            target = PyList_GET_ITEM(entry, 2);
            if (!textOf(target, head))
                head.clear();
        }
        return true;
    }

    Kind kind() const {
        if (!line.empty() && line[0] == '$')
            return Kind::Call;
        if (!line.empty() && line.find('.') == std::string::npos)
            return Kind::Choice;
        return Kind::Spoken;
    }
};

namespace {

// Whether a choice block goes on with `entry`: a list whose first item is no string and whose target
// is a list.
bool continuesChoiceRun(PyObject* entry) {
    if (!PyList_Check(entry) || PyList_GET_SIZE(entry) < 3)
        return false;
    PyObject* first = PyList_GET_ITEM(entry, 0);
    return !PyUnicode_Check(first) && !PyBytes_Check(first) && PyList_Check(PyList_GET_ITEM(entry, 2));
}

TalkStage* talkStage() {
    return TalkStage::Current();
}

} // namespace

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
    if (isTalk() && g_scripts) {
        // The line would go on speaking, and the game would wait for a pick nobody can take.
        TalkEntry entry;
        if (sound() && currentSpokenEntry(entry) && !entry.line.empty() && soundActive(entry.line))
            sound()->stop(entry.line.c_str());
        if (m_choiceStart != -1)
            closeChoice();
    }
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

void Animation::start(int32_t first, LoopMode loop, const char* endName, int32_t last, WaitMode wait) {
    m_loop = loop == LoopMode::Loop ? 1 : 0;
    m_hold = 0;
    m_paused = 0;
    m_running = 1;
    m_waitMode = wait == WaitMode::On ? 1 : 0;
    if (endName)
        CopyToField(m_endCall, sizeof m_endCall, std::string(kEndCallPrefix) + endName);
    else
        m_endCall[0] = '\0';
    if (isTalk()) {
        startTalk();
        return;
    }
    m_frame = first;
    m_lastFrame = last;
    // A loop plays its frames again and again: read them all now rather than one by one in play.
    if (m_loop)
        if (MultStream* resource = loadedResource())
            resource->loadAll();
}

int32_t Animation::stop() {
    turnCueSoundsOff(CueSounds::Repeating);
    m_running = 0;
    m_paused = 0;
    if (isTalk()) {
        ++m_talkGeneration;
        // The pick of a stopped talk would lead nowhere: its choice goes off the screen.
        if (m_choiceStart != -1)
            closeChoice();
        if (g_scripts) {
            PythonScope python(*g_scripts);
            Py_CLEAR(m_currentList);
            Py_CLEAR(m_currentEntry);
        }
    }
    return m_frame;
}

void Animation::pause(bool on) {
    if (!m_running)
        return;
    m_paused = on ? 1 : 0;
    if (isTalk()) {
        TalkEntry entry;
        if (sound() && currentSpokenEntry(entry) && !entry.line.empty() && soundActive(entry.line))
            sound()->pause(entry.line.c_str(), on);
        return;
    }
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
    if (isTalk()) {
        stepTalk();
        return;
    }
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
    if (isTalk()) {
        turnTalkSoundsOff();
        return;
    }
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
    if (!m_running || m_paused)
        return;
    if (isTalk()) {
        // The next step finds the line silent and goes on with the next entry.
        TalkEntry entry;
        if (sound() && currentSpokenEntry(entry) && !entry.line.empty() && soundActive(entry.line))
            sound()->stop(entry.line.c_str());
        return;
    }
    if (!m_loopSoundKey[0])
        return;
    forCueSounds([this](const Cue& cue) { return cue.key == m_loopSoundKey; },
                 [](const std::string& name) { sound()->stop(name.c_str()); });
}

// --- Talks ---

void Animation::setCurrentEntry(PyObject* entry) {
    Py_XSETREF(m_currentEntry, Py_XNewRef(entry));
}

bool Animation::currentSpokenEntry(TalkEntry& entry) const {
    if (!m_currentEntry || !g_scripts)
        return false;
    PythonScope python(*g_scripts);
    return entry.read(m_currentEntry) && entry.active != 0 && entry.kind() == TalkEntry::Kind::Spoken;
}

void Animation::startTalk() {
    ++m_talkGeneration;
    if (m_choiceStart != -1)
        closeChoice();
    m_index = 0;
    if (!g_scripts)
        return;
    PythonScope python(*g_scripts);
    Py_CLEAR(m_currentEntry);
    Py_XSETREF(m_currentList, Py_XNewRef(m_cues));
}

void Animation::stepTalk() {
    if (m_choiceStart != -1 || !g_scripts)
        return;
    TalkEntry entry;
    // An entry that is no spoken line is picked up again where it stands: a talk read back from a
    // saved game resumes at the entry it was at, which may open a choice or call a script.
    if (m_currentEntry && !currentSpokenEntry(entry)) {
        PythonScope python(*g_scripts);
        Py_CLEAR(m_currentEntry);
    }
    if (!m_currentEntry) {
        advance();
        if (m_choiceStart != -1 || !m_running)
            return;
    }
    if (!currentSpokenEntry(entry))
        return; // nothing to play before the next frame

    if (!entry.line.empty()) {
        if (soundActive(entry.line))
            return; // still speaking
        // The head stops on its first frame (a head that cannot be found is passed over).
        if (!entry.head.empty())
            if (Animation* head = headOrGeneric(entry.head.c_str()))
                head->resetHead();
    } else {
        // A silent entry waits for its head's own animation. A head that cannot be found is passed
        // over, as for a spoken line, rather than holding the talk (and a script waiting for it) for
        // good.
        Animation* head = entry.head.empty() ? nullptr : headOrGeneric(entry.head.c_str());
        if (head && head->running())
            return;
    }
    ++m_index;
    advance();
}

void Animation::advance() {
    if (!g_scripts)
        return;
    int32_t budget = kTalkEntriesPerStep;
    bool wrapped = false;
    for (;;) {
        if (!m_running)
            return; // a script call stopped the talk
        if (budget-- <= 0) {
            // Too many entries passed over in one step: the rest waits for the next frame.
            PythonScope python(*g_scripts);
            Py_CLEAR(m_currentEntry);
            return;
        }
        TalkEntry entry;
        PyObject* item = nullptr;
        {
            PythonScope python(*g_scripts);
            const Py_ssize_t length =
                m_currentList && PyList_Check(m_currentList) ? PyList_GET_SIZE(m_currentList) : 0;
            if (m_index >= 0 && m_index < length) {
                item = PyList_GET_ITEM(m_currentList, m_index);
                // An entry that reads as nothing is passed over like an inactive one.
                if (!entry.read(item) || entry.active == 0) {
                    ++m_index;
                    continue;
                }
                setCurrentEntry(item);
            }
        }
        if (!item) {
            // The list is exhausted.
            if (m_loop && !wrapped) {
                wrapped = true;
                m_index = 0;
                continue;
            }
            if (m_loop) {
                // A whole pass found nothing to play: the next frame tries again from the top.
                m_index = 0;
                PythonScope python(*g_scripts);
                Py_CLEAR(m_currentEntry);
                return;
            }
            stop();
            callEndScript();
            return;
        }

        switch (entry.kind()) {
        case TalkEntry::Kind::Call:
            if (!callScriptEntry(entry))
                return;
            ++m_index;
            continue;
        case TalkEntry::Kind::Choice:
            openChoice();
            return;
        case TalkEntry::Kind::Spoken:
            if (entry.line.empty() && entry.head.empty()) {
                ++m_index;
                continue;
            }
            speak(entry);
            return;
        }
    }
}

bool Animation::callScriptEntry(const TalkEntry& entry) {
    // Script calls are the main thread's; on the script thread (which cannot step a talk) none runs.
    if (g_scripts->onScriptThread())
        return true;
    PyObject* ownList = nullptr;
    PyObject* target = nullptr;
    {
        PythonScope python(*g_scripts);
        ownList = Py_NewRef(m_cues ? m_cues : Py_None);
        target = Py_NewRef(entry.target ? entry.target : Py_None);
        // A function that the scripts lack leaves the last result alone: forget it first, so that
        // an older answer is not taken for this one.
        Py_XDECREF(g_scripts->takeLastResult());
    }
    const uint32_t generation = m_talkGeneration;
    const std::string function = entry.line.substr(1);
    g_scripts->CallScript(function.c_str(), "OO", ownList, target);

    PythonScope python(*g_scripts);
    PyObject* answer = g_scripts->takeLastResult();
    Py_DECREF(ownList);
    Py_DECREF(target);
    const bool untouched = m_running && generation == m_talkGeneration;
    // [list, index] goes on at that entry of that list (the caller adds the 1); any other answer, an
    // index outside the list included, leaves the talk where it was.
    if (untouched && answer && PyList_Check(answer) && PyList_GET_SIZE(answer) == 2) {
        PyObject* list = PyList_GET_ITEM(answer, 0);
        int32_t index = 0;
        if (PyList_Check(list) && intOf(PyList_GET_ITEM(answer, 1), index) && index >= 0 &&
            index < PyList_GET_SIZE(list)) {
            Py_XSETREF(m_currentList, Py_NewRef(list));
            m_index = index - 1;
        }
    }
    Py_XDECREF(answer);
    return untouched;
}

void Animation::openChoice() {
    m_choiceStart = m_index;
    m_choiceCount = 0;
    TalkStage* stage = talkStage();
    if (stage)
        stage->setChoiceMode(true);
    {
        PythonScope python(*g_scripts);
        const Py_ssize_t length = PyList_GET_SIZE(m_currentList);
        Py_ssize_t i = m_index;
        TalkEntry entry;
        for (; i < length && continuesChoiceRun(PyList_GET_ITEM(m_currentList, i)); ++i) {
            if (!entry.read(PyList_GET_ITEM(m_currentList, i)) || entry.active == 0)
                continue;
            if (m_choiceCount >= kMaxChoiceLines)
                continue; // the block is longer than a choice can offer: its first lines are offered
            if (stage)
                stage->addChoiceLine(entry.line.c_str());
            m_choiceIndex[size_t(m_choiceCount++)] = uint32_t(i);
        }
        m_choiceEnd = int32_t(i);
    }
    if (stage)
        stage->showChoices();
}

void Animation::closeChoice() {
    m_choiceStart = -1;
    m_choiceCount = 0;
    if (TalkStage* stage = talkStage()) {
        stage->clearChoices();
        stage->setChoiceMode(false);
    }
}

void Animation::choiceMade(int32_t index) {
    if (m_choiceStart == -1)
        return;
    if (index != -1 && (index < 0 || index >= m_choiceCount))
        return; // no line has that number: the choice stays open
    const uint32_t picked = index == -1 ? 0 : m_choiceIndex[size_t(index)];
    closeChoice();
    m_index = m_choiceEnd;
    if (index != -1 && g_scripts) {
        PythonScope python(*g_scripts);
        // The scripts may have changed the list while the player chose: a line that no longer leads
        // to a list goes on after the choice, as no pick does.
        PyObject* entry = m_currentList && PyList_Check(m_currentList) &&
                                  Py_ssize_t(picked) < PyList_GET_SIZE(m_currentList)
                              ? PyList_GET_ITEM(m_currentList, Py_ssize_t(picked))
                              : nullptr;
        if (entry && continuesChoiceRun(entry)) {
            Py_XSETREF(m_currentList, Py_NewRef(PyList_GET_ITEM(entry, 2)));
            m_index = 0;
        }
    }
    if (m_running)
        advance();
}

void Animation::speak(const TalkEntry& entry) {
    if (!entry.line.empty() && sound())
        sound()->play(entry.line.c_str(), false);
    if (entry.head.empty())
        return;
    Animation* head = headNamed(entry.head.c_str());
    if (!head) {
        const uint32_t generation = m_talkGeneration;
        std::string resource;
        const bool found = searchHead(entry.head, resource);
        if (!found || !m_running || generation != m_talkGeneration)
            return;
        // The generic head plays what "BaseSearch" named; without one, the line speaks headless.
        Animation* generic = talkStage() ? talkStage()->findAnimation(kGenericHeadName) : nullptr;
        if (!generic || generic == this)
            return;
        generic->becomeGenericHead(resource);
        head = generic;
    }
    head->startAsHead(!entry.line.empty());
}

Animation* Animation::headNamed(const char* name) const {
    if (!name || !name[0] || !talkStage())
        return nullptr;
    Animation* head = talkStage()->findAnimation(name);
    // A talk has no frames to move: naming one as a head names no head.
    return head && !head->isTalk() ? head : nullptr;
}

Animation* Animation::headOrGeneric(const char* name) const {
    Animation* head = headNamed(name);
    return head ? head : headNamed(kGenericHeadName);
}

bool Animation::searchHead(const std::string& head, std::string& resource) {
    if (g_scripts->onScriptThread())
        return false;
    {
        PythonScope python(*g_scripts);
        Py_XDECREF(g_scripts->takeLastResult());
    }
    g_scripts->CallScript(kBaseSearchFunction, "s", head);
    PythonScope python(*g_scripts);
    PyObject* answer = g_scripts->takeLastResult();
    const bool found = answer && textOf(answer, resource) && !resource.empty();
    Py_XDECREF(answer);
    return found;
}

void Animation::becomeGenericHead(const std::string& resource) {
    if (m_cues && g_scripts) {
        PythonScope python(*g_scripts);
        Py_CLEAR(m_cues);
    }
    m_period = PeriodForFps(kGenericHeadFps);
    setResource(resource.c_str());
}

void Animation::startAsHead(bool speaking) {
    start(1, speaking ? LoopMode::Loop : LoopMode::Once, nullptr, -1, WaitMode::Off);
    // While it holds, a head without cues shows the frame that the speech's mouth code chooses.
    m_hold = speaking ? 1 : 0;
}

void Animation::resetHead() {
    m_hold = 0;
    m_frame = 1;
    m_lastTick = 0;
    step(); // shows frame 1
    stop();
}

void Animation::turnTalkSoundsOff() {
    TalkEntry entry;
    if (!currentSpokenEntry(entry))
        return;
    if (!entry.line.empty() && sound() && soundActive(entry.line))
        sound()->stop(entry.line.c_str());
    if (!entry.head.empty())
        if (Animation* head = headOrGeneric(entry.head.c_str()))
            head->resetHead();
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
    return true;
}

void Animation::resumeAfterLoad() {
    if (m_period >= 1)
        fetch();
    // A talk that was speaking goes on with the entry it was at. Until now it has no line: one read
    // from a saved game that is refused must not stop a line that the running game speaks.
    if (!g_scripts || !m_running || m_index == -1 || !m_cues)
        return;
    PythonScope python(*g_scripts);
    if (!PyList_Check(m_cues))
        return;
    Py_XSETREF(m_currentList, Py_NewRef(m_cues));
    if (m_index >= 0 && m_index < PyList_GET_SIZE(m_cues))
        Py_XSETREF(m_currentEntry, Py_NewRef(PyList_GET_ITEM(m_cues, m_index)));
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
