#pragma once

#include "script/PythonFwd.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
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
// rather than cues, and it fetches no frames. A talk plays its entries one after the other, each a
// script list [active, line, target, ...]:
//   active 0                       the entry is passed over
//   line "$name"                   the script function `name` is called with (the talk's own list,
//                                  target); an answer [list, index] goes on at entry `index` of `list`
//   line without a '.'             a choice line (a subtitle key); a run of them is offered together,
//                                  and target is the list that goes on when the player picks it
//   any other line                 spoken: the line is a sound ("" for none), target names the talking
//                                  head, an animation whose frames follow the sound's mouth codes
//                                  while it speaks, or plays once for a silent entry
// The heads and the choice panel are reached through the TalkStage.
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
    static constexpr int32_t kMaxChoiceLines = 50; // a longer choice block offers its first lines
    static constexpr const char* kEndCallPrefix = "Click_";
    // The generic talking head: a head that the level lacks is asked of the script function
    // "BaseSearch" (a resource name), which "Talks" then plays at 12 frames a second.
    static constexpr const char* kGenericHeadName = "Talks";
    static constexpr int32_t kGenericHeadFps = 12;
    static constexpr const char* kBaseSearchFunction = "BaseSearch";
    // Entries (and returns to the top of a looping list) that one step of a talk passes over at most
    // before it waits for the next frame: a looping list with nothing to play, or script calls that
    // send the talk round in a circle, cost a frame's slice instead of hanging the game.
    static constexpr int32_t kTalkEntriesPerStep = 1000;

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
    // AStart / AStartW: a frame animation plays from `first` to `last` (-1: to the end), looping or
    // once; a talk plays its own list from its first entry (the frames are ignored), and a looping
    // one starts again at the top when the list is exhausted. At the end (not looping) the script
    // function "Click_" + endName is called with (0, 0), or, without an end name (null), a waiting
    // script gets its turn. A choice that the talk still offers is taken off the screen.
    void start(int32_t first, LoopMode loop, const char* endName, int32_t last, WaitMode wait);
    // AStop: the cue sounds go off (for a talk, the line it speaks, and its head is reset) and the
    // animation stops where it is; returns its frame. A talk forgets where it was in its lists and
    // takes an open choice off the screen.
    int32_t stop();
    // AnimPause: the animation (and the sounds of its cues, or the talk's line) pause or go on;
    // nothing unless running.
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
    // Turns cue sounds off (a talk: the sound of the line it speaks, and its head is reset); nothing
    // unless running.
    void turnCueSoundsOff(CueSounds which);
    // The level is left: every cue sound goes off, the animation stops, and its frames are freed.
    void leaveLevel();
    // A click while input is blocked: a running sound-synchronised loop stops the sounds of its cues,
    // so that play goes on after the loop; a talk stops the line it speaks and goes on with its next
    // entry.
    void skipSpeech();
    // The player picked offered line `index` of an open talk choice (-1 for none: the talk goes on
    // after the choice lines). Nothing when no choice is open, or for an index that no line has.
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
    // Once its level has become part of the game, a loaded animation takes up where it was: a frame
    // animation fetches its resource, a talk that was speaking goes on with the entry it was at.
    void resumeAfterLoad();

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
    // The lines of the open choice: how many are offered, and the list position of offered line k.
    int32_t choiceCount() const { return m_choiceCount; }
    uint32_t choiceIndex(int32_t line) const { return m_choiceIndex[size_t(line)]; }
    // Whether `name` is this animation's name (exact bytes, cut to the name field as stored).
    bool isNamed(std::string_view name) const;

    // Lives exactly as long as the animation: a script that waits for it holds a weak reference, so
    // that an animation destroyed meanwhile ends the wait instead of being read after it is gone.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    struct Cue;
    struct TalkEntry;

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

    // --- Talks ---
    void startTalk();
    void stepTalk();
    // Picks up the next entry to play from the current index (see the class comment).
    void advance();
    // A '$' entry's script call; false when the call stopped or restarted the talk.
    bool callScriptEntry(const TalkEntry& entry);
    void openChoice();
    void closeChoice();
    // A spoken entry starts: its sound plays and its head moves.
    void speak(const TalkEntry& entry);
    // The frame animation that serves as the head `name`, or null (a talk is no head).
    Animation* headNamed(const char* name) const;
    // The head `name`, else the generic head.
    Animation* headOrGeneric(const char* name) const;
    // "BaseSearch" for a head the level lacks: false when it answers no resource name.
    bool searchHead(const std::string& head, std::string& resource);
    // This animation becomes the generic head over `resource`: no cues, 12 frames a second.
    void becomeGenericHead(const std::string& resource);
    // A head starts: from frame 1 to the end, holding and looping while its line speaks.
    void startAsHead(bool speaking);
    // A head stops on its first frame.
    void resetHead();
    // The sound of the spoken entry that plays goes off, and its head is reset.
    void turnTalkSoundsOff();
    // The entry being played, read; false when there is none or it is no spoken line.
    bool currentSpokenEntry(TalkEntry& entry) const;
    void setCurrentEntry(PyObject* entry);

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
    int32_t m_choiceCount = 0;     // lines offered by the open choice
    int32_t m_choiceEnd = 0;       // the entry after the choice's run of lines
    uint32_t m_talkGeneration = 0; // counts starts and stops, so a script call can tell it met one

    char m_name[kNameBytes] = {};
    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
};

} // namespace qm
