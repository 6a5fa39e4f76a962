#pragma once

#include "app/EntryPoint.h"
#include "script/PythonFwd.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace qm {

class Animation;
class RecordIo;
class SceneObject;

// One place of the game (a room, a street, the menu), named after the script module that drives it.
// It holds the scene objects and animations that its scripts made, the names of its background and
// walk mask, its perspective values, its fixed scroll and its entry points. The game creates a level
// on its first visit and keeps it, with everything in it, until a new or loaded game: coming back
// finds it as the player left it.
//
// A level is created, then set up once (its talk objects and the script function "Init"), started on
// every entry ("Start"), left when another level is entered (its animations stop and free their
// frames) or paused while the menu is open over it, and destroyed only with the whole game.
// Main thread only (the engine functions reach it while the main thread waits for the script).
class Level {
public:
    static constexpr int32_t kMaxObjects = 300;
    static constexpr int32_t kMaxAnimations = 300;
    static constexpr int32_t kMaxEntryPoints = 10;
    static constexpr size_t kNameBytes = 256; // level, background and mask names
    static constexpr const char* kMenuName = "Menu";
    static constexpr const char* kTalkName = "Talk"; // the level's talk; "Talks" is the generic head

    // Creates the level: the script module of that name is imported (a failed import is a script
    // error, which ends the program) and becomes the current module.
    explicit Level(const char* name);
    // Destroys the scene objects, then the animations.
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // The first visit's set-up: the talk objects "Talks" (not in the menu) and "Talk", then the script
    // function "Init", which sees the level current and its talk objects in place; no fixed scroll.
    void RunCreationStep();
    // Every entry: the level's module becomes current and "Start" runs; the background and the mask
    // that "Start" left unchanged are then shown and loaded again.
    void Start();
    // A saved game was loaded and this level becomes current: the display shows the level's
    // background and takes its fixed scroll, the walk mask takes the perspective values, the mask is
    // set again (the heroes stand again), the level's module becomes current and "OnLoad" runs in
    // place of "Start".
    void ReadyAfterLoad();
    // Another level is entered: every animation stops and frees its frames; the display forgets what
    // was under the pointer.
    void Leave();
    // The menu opens over the level (on) or closes again (off): every animation pauses or goes on.
    void Pause(bool on);
    // The display draws the level's objects after its own.
    void Show() const;
    // The level's module becomes the current one for script calls.
    void MakeCurrentModule() const;
    // The frame's step of every animation, in list order.
    void Update();
    // A click while input is blocked: every running animation cuts its speech short.
    void SkipSpeech();
    // The player picked a line of a talk choice (-1 for none).
    void ChooseTalkLine(int32_t index);

    // The first entry point of that name (exact), or null.
    const EntryPoint* FindEntryPoint(const char* name) const;
    // Appends an entry point (the name cut to 19 characters). False when the level has kMaxEntryPoints.
    bool AddEntryPoint(const char* name, int32_t x, int32_t y);
    // The first animation of that name (exact), or null; a null name finds nothing.
    Animation* FindAnimation(const char* name) const;
    // Appends a scene object or an animation, which the level owns from then on. False (and the
    // object deleted) when the list is full.
    bool AddObject(std::unique_ptr<SceneObject> object);
    bool AddAnimation(std::unique_ptr<Animation> animation);

    // LoadBack: stores the name; the display shows the picture at once.
    void SetBackground(const char* name);
    // LoadMask: stores the name; the heroes' walk mask loads it and the level's heroes stand again.
    void SetMask(const char* name);
    // SetFocus: stores the perspective values and hands them to the walk mask.
    void SetPerspective(float a, float b, float c);
    // BShift: stores the fixed scroll (-1 for none) and hands it to the display at once.
    void SetFixedScroll(int32_t x);

    // --- Saved games ---
    // The level's record: name, background and mask (counted texts), the three perspective values,
    // the fixed scroll, the scene objects (count, then each record with its kind code), the
    // animations (count, then each record), the entry points (count, then 28 bytes each). False when
    // the file refuses bytes.
    bool Save(std::FILE* file);
    // Reads a level's record into a new level, which has no module yet and touches nothing of the
    // running game: its scene objects are made by their kind codes (0, 1, 2, 7 and 8; the kinds that a
    // level holds). Null, with the reason in `error`, when the record ends early, holds a count out of
    // its range, an unknown kind code or a damaged object or animation.
    static std::unique_ptr<Level> ReadSaved(std::FILE* file, std::string& error);
    // A level read back from a saved game takes its place in the game: its module is imported (and
    // becomes the current module), and its animations take up where they were (resources, talks).
    void TakePlaceInGame();

    const char* name() const { return m_name; }
    bool isMenu() const;
    const char* background() const { return m_background; }
    const char* mask() const { return m_mask; }
    const std::array<float, 3>& perspective() const { return m_perspective; }
    int32_t fixedScroll() const { return m_fixedScroll; }
    PyObject* module() const { return m_module; }
    int32_t objectCount() const { return m_objectCount; }
    SceneObject* object(int32_t index) const { return m_objects[size_t(index)]; }
    int32_t animationCount() const { return m_animationCount; }
    Animation* animation(int32_t index) const { return m_animations[size_t(index)]; }
    int32_t entryPointCount() const { return m_entryPointCount; }
    const EntryPoint& entryPoint(int32_t index) const { return m_entryPoints[size_t(index)]; }

private:
    Level() = default; // a level that a saved record is read into
    // An entry point's 28 bytes: the name field as it is, then x and y.
    static void transferEntryPoint(RecordIo& io, EntryPoint& entry);

    // Owned: deleted with the level. The display borrows the objects while the level is current.
    int32_t m_objectCount = 0;
    std::array<SceneObject*, kMaxObjects> m_objects{};
    int32_t m_animationCount = 0;
    std::array<Animation*, kMaxAnimations> m_animations{};
    PyObject* m_module = nullptr; // the module's dictionary, borrowed from the interpreter's table
    int32_t m_entryPointCount = 0;
    std::array<EntryPoint, kMaxEntryPoints> m_entryPoints{};
    char m_name[kNameBytes] = {};
    char m_background[kNameBytes] = {}; // empty until set
    char m_mask[kNameBytes] = {};
    std::array<float, 3> m_perspective{};
    int32_t m_fixedScroll = -1; // background pixels; -1: the view follows the primary hero
};

} // namespace qm
