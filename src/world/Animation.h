#pragma once

#include "script/PythonFwd.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

namespace qm {

class MultStream;

enum class LoopMode { Once, Loop };
enum class WaitMode { Off, On }; // started by a script that waits until the animation stops

// Which cue sounds are turned off: the looping and sound-synchronised ones (a stop), or every one,
// the sounds played once included (the level is left).
enum class CueSounds { Repeating, All };

// A named player of the frames of one animation resource (a MULT file: frames are its chunks, the
// parts of a frame its records). Each step shows the parts of the current frame on the scene objects
// named like them, runs the frame's cues, advances at the animation's rate and, at the end, loops,
// holds, or stops and calls a script back. Scripts make them for a level (AddAnim); the display
// makes them for its cursors, toolbars and tools.
//
// With a frame rate of 0 or less the animation is a talk instead: its list holds dialogue entries
// rather than cues, and it fetches no frames. Talks keep their fields and save record here; they
// cannot be started yet.
//
// The cue list is a script list [[frame, kind, key, value], ...]:
//   kind 0           at the frame, play the sound `value` once
//   kind -10         at the frame, play the sound `value` looping
//   kind < -10       at the frame, play the sound `value` once
//   kind -9 .. -1    at the frame, the scene object `key` takes depth `value` (ChangeZ adds these)
//   kind > 0         a sound-synchronised loop: at the frame, play `value` and remember `key`; frames
//                    frame .. kind repeat while the sound plays, then play goes on after `kind`
// Main thread only (the engine functions reach it while the main thread waits for the script).
class Animation {
public:
    static constexpr size_t kNameBytes = 52;
    static constexpr size_t kResourceBytes = 256;
    static constexpr size_t kEndCallBytes = 256;
    static constexpr size_t kPartNameBytes = 50;
    static constexpr size_t kLoopSoundBytes = 256;
    static constexpr int32_t kMaxChoiceLines = 50;
    static constexpr const char* kEndCallPrefix = "Click_";

    // A new animation, stopped on frame 1. `cues` is borrowed (the animation takes a reference of its
    // own; null for none). A frame animation fetches its resource at once.
    Animation(const char* name, const char* resourceName, int32_t fps, PyObject* cues);
    // An empty animation that a saved record is read into.
    Animation();
    // Stops the sound of a running sound-synchronised loop, releases the resource and the list.
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Milliseconds per frame for a rate: 1000 / fps, at least 1 for any positive rate (so that a rate
    // above 1000 still plays frames), and 0 for a rate of 0 or less, which makes a talk.
    static int32_t PeriodForFps(int32_t fps);

    // --- The script functions ---
    // AStart / AStartW of a frame animation: plays from `first` to `last` (-1: to the end), looping or
    // once; at the end (not looping) the script function "Click_" + endName is called with (0, 0), or,
    // without an end name (null), a waiting script gets its turn. False, with nothing changed, for a
    // talk.
    bool start(int32_t first, LoopMode loop, const char* endName, int32_t last, WaitMode wait);
    // AStop: the cue sounds go off and the animation stops where it is; returns its frame.
    int32_t stop();
    // AnimPause: the animation (and the sounds of its cues) pause or go on; nothing unless running.
    void pause(bool on);
    // SetAnimFPS.
    void setFps(int32_t fps) { m_period = PeriodForFps(fps); }
    // SetMult: another resource (a different name releases the old one and fetches the new one).
    void setResource(const char* resourceName);
    // ChangeZ: a depth cue, appended to the cue list (made empty first when there is none).
    void addDepthCue(int32_t frame, const char* objectName, int32_t z);
    // Connect: the object (a talk list) becomes the animation's list; a frame animation releases its
    // resource and becomes a talk.
    void connect(PyObject* list);
    // GetList: the attached list, a new reference; None when there is none. Needs the interpreter lock.
    PyObject* list() const;
    // GetColNum: the number written after the name of record `part` of frame `frame`; -1 when the
    // resource, the frame or the record is missing.
    int32_t columnNumber(int32_t frame, int32_t part);

    // --- The game's operations ---
    // One frame's step (see the class comment); nothing unless running and not paused.
    void step();
    // Turns cue sounds off; nothing unless running.
    void turnCueSoundsOff(CueSounds which);
    // The level is left: every cue sound goes off, the animation stops, and its frames are freed.
    void leaveLevel();
    // A click while input is blocked: a running sound-synchronised loop stops the sounds of its cues,
    // so that play goes on after the loop.
    void skipSpeech();
    // The player picked line `index` of an open talk choice (-1 for none); nothing when no choice is open.
    void choiceMade(int32_t index);

    // The display's tool cursor: while set, a part named `key` is also shown on the object `extra`,
    // just before it.
    void setPartRedirect(const char* key, const char* extra);

    // --- Saved games ---
    // The record: name, resource name and end call (counted texts), lastFrame, frame, period, running,
    // loop, hold, the talk position, then 1 and the list as a script value, or 0 without a list.
    // Both run on whichever thread holds the turn (saving runs inside the script call of Save). Load
    // is for an animation made empty (the default constructor) and touches nothing outside it (a
    // saved game is read completely before it replaces the running one); false when the file ends
    // early or holds a damaged value.
    bool save(std::FILE* file);
    bool load(std::FILE* file);
    // Once its level has become part of the game, a loaded frame animation fetches its resource.
    void fetchAfterLoad();

    // --- The lip-sync choice ---
    // The frame offset (1, 2 or 3) that a mouth code (0 to 3) gives. Code 1 alternates through one
    // counter shared by every animation, so a steady code 1 gives 2, 1, 1, 2 over and over.
    static int32_t LipSyncChoice(int32_t code);

    // --- State ---
    const char* name() const { return m_name; }
    const char* resourceName() const { return m_resourceName; }
    const char* endCall() const { return m_endCall; }
    bool isTalk() const { return m_period <= 0; }
    bool running() const { return m_running != 0; }
    bool paused() const { return m_paused != 0; }
    bool looping() const { return m_loop != 0; }
    bool holding() const { return m_hold != 0; }
    bool waitMode() const { return m_waitMode != 0; }
    bool lipSync() const { return m_lipSync != 0; }
    int32_t frame() const { return m_frame; }
    int32_t lastFrame() const { return m_lastFrame; }
    int32_t period() const { return m_period; }
    int32_t lastTick() const { return m_lastTick; }
    const char* loopSoundKey() const { return m_loopSoundKey; }
    const char* loopSound() const { return m_loopSound; }
    const char* partKey() const { return m_partKey; }
    const char* partExtra() const { return m_partExtra; }
    PyObject* cues() const { return m_cues; }
    int32_t talkIndex() const { return m_index; }
    PyObject* talkList() const { return m_currentList; }
    PyObject* talkEntry() const { return m_currentEntry; }
    int32_t choiceStart() const { return m_choiceStart; }
    // Whether `name` is this animation's name (exact bytes, cut to the name field as stored).
    bool isNamed(std::string_view name) const;

    // Lives exactly as long as the animation: a script that waits for it holds a weak reference, so
    // that an animation destroyed meanwhile ends the wait instead of being read after it is gone.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    struct Cue;

    // The resource, fetched from the store when it is not loaded; null when it cannot be (or while a
    // talk has none). Fetched at every use: the store may have released it for another holder.
    MultStream* fetch();
    // The resource if the store holds it loaded now, without loading it.
    MultStream* loadedResource() const;
    void runCues();
    void showParts(MultStream& resource);
    void callEndScript();
    void releaseResource();
    // The record's fields in order, for both directions.
    bool transfer(std::FILE* file, bool reading);
    // The sound of every cue matching `matches` that plays: stopped, or paused or resumed.
    template <typename Match, typename Act>
    void forCueSounds(Match matches, Act act);

    char m_resourceName[kResourceBytes] = {};
    int32_t m_lastTick = 0; // FrameTicks of the last frame change
    MultStream* m_resource = nullptr;
    int32_t m_frame = 1;
    int32_t m_period = 0;     // milliseconds per frame; 0 for a talk
    int32_t m_lastFrame = -1; // -1: up to the resource's frame count (filled in at the first step)
    uint8_t m_loop = 0;
    uint8_t m_running = 0;
    uint8_t m_waitMode = 0;
    uint8_t m_paused = 0;
    char m_endCall[kEndCallBytes] = {}; // empty: the end gives a waiting script its turn
    char m_partKey[kPartNameBytes] = {};
    char m_partExtra[kPartNameBytes] = {};
    char m_loopSoundKey[kPartNameBytes] = {}; // the running sound-synchronised loop; empty for none
    char m_loopSound[kLoopSoundBytes] = {};
    uint8_t m_lipSync = 0;      // the loop's frames follow the sound's mouth codes
    uint8_t m_hold = 0;         // stay on the current frame (talking heads)
    PyObject* m_cues = nullptr; // owned reference: the cue list, or a talk's own list

    // Talk state.
    PyObject* m_currentList = nullptr;  // owned
    PyObject* m_currentEntry = nullptr; // owned
    int32_t m_index = -1;
    int32_t m_choiceStart = -1;
    std::array<uint32_t, kMaxChoiceLines> m_choiceIndex{};

    char m_name[kNameBytes] = {};
    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
};

} // namespace qm
