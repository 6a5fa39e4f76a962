/*
 * Implements the level declared in Level.h. It owns raw pointers to its scene objects and
 * animations, filled in list order and deleted in the destructor. It calls the level's script
 * functions at creation, entry and load, and passes background, mask, perspective and fixed scroll
 * on to the display and the hero roster. Any of g_game, g_scripts and g_display may be null, and
 * every use checks first. Save writes the record in the same field order that ReadSaved reads it,
 * and a level read that way stays detached until TakePlaceInGame imports its module and resumes
 * its animations.
 */
#include "app/Level.h"

#include "app/Game.h"
#include "app/Runtime.h"
#include "media/Display.h"
#include "platform/FixedText.h"
#include "script/ScriptHost.h"
#include "world/ActiveZone.h"
#include "world/Animation.h"
#include "world/HeroRoster.h"
#include "world/PassiveZone.h"
#include "world/RecordIo.h"
#include "world/SceneObject.h"
#include "world/StableObject.h"
#include "world/VisibleObject.h"

#include <cstring>

namespace qm {
namespace {

// Null while no game exists, so the setters below still store their values and only skip telling
// the roster.
HeroRoster* heroes() {
    return g_game ? g_game->heroes() : nullptr;
}

// An empty scene object of a kind that a level's record can hold, or null for any other code.
std::unique_ptr<SceneObject> makeSavedObject(int32_t code) {
    switch (ObjectKind(code)) {
    case ObjectKind::Base:
        return std::make_unique<SceneObject>();
    case ObjectKind::Visible:
        return std::make_unique<VisibleObject>();
    case ObjectKind::Stable:
        return std::make_unique<StableObject>();
    case ObjectKind::ActiveZone:
        return std::make_unique<ActiveZone>();
    case ObjectKind::PassiveZone:
        return std::make_unique<PassiveZone>();
    default:
        return nullptr;
    }
}

// Why a record could not be read: the file ended, or a value was out of its range.
std::string readFailure(std::FILE* file) {
    // A read stops either at the end of the file, which sets the end flag, or because a value was
    // rejected. The flag picks which of the two wordings the error gets.
    return std::feof(file) ? "ends early" : "is damaged";
}

// Reads the count of one of a record's lists (`what`): false, with the reason, when the record ends
// there or the count is below 0 or beyond the list's capacity.
bool readCount(RecordIo& io, std::FILE* file, int32_t capacity, const char* what, int32_t& count,
               std::string& error) {
    // With kMaxObjects 300, a stored count of 301 yields "it holds 301 scene objects (at most
    // 300)". A count that cannot be read at all yields "its record ends early" or "its record is
    // damaged".
    io.i32(count);
    if (!io.ok()) {
        error = "its record " + readFailure(file);
        return false;
    }
    if (count < 0 || count > capacity) {
        error =
            "it holds " + std::to_string(count) + " " + what + " (at most " + std::to_string(capacity) + ")";
        return false;
    }
    return true;
}

} // namespace

// The name is cut to fit the field, and the module is imported under that possibly cut name.
// Without scripts, m_module stays null and later calls to MakeCurrentModule pass null along.
Level::Level(const char* name) {
    CopyToField(m_name, sizeof m_name, name);
    if (g_scripts)
        m_module = g_scripts->ImportModule(m_name);
}

// Only the first count slots hold objects; the slots past them were never filled.
Level::~Level() {
    for (int32_t i = 0; i < m_objectCount; ++i)
        delete m_objects[size_t(i)];
    for (int32_t i = 0; i < m_animationCount; ++i)
        delete m_animations[size_t(i)];
}

bool Level::isMenu() const {
    return std::strcmp(m_name, kMenuName) == 0;
}

// The talk animations are added before "Init" runs, so the script can already find them with
// FindAnimation. The stored fixed scroll is set to -1 after "Init", whatever the script stored
// meanwhile.
void Level::RunCreationStep() {
    if (!isMenu())
        AddAnimation(std::make_unique<Animation>(Animation::kGenericHeadName, "", Animation::kGenericHeadFps,
                                                 nullptr));
    AddAnimation(std::make_unique<Animation>(kTalkName, "", 0, nullptr));
    if (g_scripts)
        g_scripts->CallScript("Init");
    m_fixedScroll = -1;
}

void Level::Start() {
    // Copies are taken before "Start" runs, so a change made by the script can be told apart from
    // a value it left alone. For example, if the background was "Room" and "Start" leaves it, the
    // picture is shown again; if "Start" sets "Hall", the display already has it.
    char background[kNameBytes];
    char mask[kNameBytes];
    std::memcpy(background, m_background, sizeof background);
    std::memcpy(mask, m_mask, sizeof mask);

    MakeCurrentModule();
    if (g_scripts)
        g_scripts->CallScript("Start");

    // What "Start" set itself is shown already; what it left alone is shown (and the mask loaded)
    // again, since another level may have replaced it meanwhile.
    if (background[0] && std::strcmp(background, m_background) == 0 && g_display)
        g_display->SetBackground(background);
    // A local copy is passed because SetMask writes into m_mask itself.
    if (mask[0] && std::strcmp(mask, m_mask) == 0)
        SetMask(mask);
}

// The display and the roster may still hold the values of whichever level was current before the
// load, so every stored value is pushed out again before "OnLoad" runs.
void Level::ReadyAfterLoad() {
    if (g_display) {
        g_display->SetBackground(m_background);
        g_display->setFixedScroll(m_fixedScroll);
    }
    if (HeroRoster* roster = heroes())
        roster->perspectiveChanged(m_perspective[0], m_perspective[1], m_perspective[2]);
    // A copy again, since SetMask writes into m_mask.
    char mask[kNameBytes];
    std::memcpy(mask, m_mask, sizeof mask);
    SetMask(mask);
    MakeCurrentModule();
    if (g_scripts)
        g_scripts->CallScript("OnLoad");
}

// Each animation handles its own stopping; the level stays otherwise intact for the next visit.
void Level::Leave() {
    for (int32_t i = 0; i < m_animationCount; ++i)
        m_animations[size_t(i)]->leaveLevel();
    if (g_display)
        g_display->resetHover();
}

void Level::Pause(bool on) {
    for (int32_t i = 0; i < m_animationCount; ++i)
        m_animations[size_t(i)]->pause(on);
}

void Level::Show() const {
    if (g_display)
        g_display->setLevelObjects(m_objects.data(), m_objectCount);
}

void Level::MakeCurrentModule() const {
    if (g_scripts)
        g_scripts->SetCurrentDict(m_module);
}

void Level::Update() {
    // An end call may add animations while the list is walked: the count is read at every turn.
    for (int32_t i = 0; i < m_animationCount; ++i)
        m_animations[size_t(i)]->step();
}

void Level::SkipSpeech() {
    for (int32_t i = 0; i < m_animationCount; ++i)
        m_animations[size_t(i)]->skipSpeech();
}

void Level::ChooseTalkLine(int32_t index) {
    for (int32_t i = 0; i < m_animationCount; ++i)
        m_animations[size_t(i)]->choiceMade(index);
}

// The match is checked within the field's bytes, so a stored name cut to fit is compared as
// stored.
const EntryPoint* Level::FindEntryPoint(const char* name) const {
    if (!name)
        return nullptr;
    for (int32_t i = 0; i < m_entryPointCount; ++i) {
        const EntryPoint& entry = m_entryPoints[size_t(i)];
        if (FieldEquals(entry.name, sizeof entry.name, name))
            return &entry;
    }
    return nullptr;
}

// The count is raised in the same step that picks the slot; the name is cut to the field like the
// other names.
bool Level::AddEntryPoint(const char* name, int32_t x, int32_t y) {
    if (m_entryPointCount >= kMaxEntryPoints)
        return false;
    EntryPoint& entry = m_entryPoints[size_t(m_entryPointCount++)];
    CopyToField(entry.name, sizeof entry.name, name);
    entry.x = x;
    entry.y = y;
    return true;
}

Animation* Level::FindAnimation(const char* name) const {
    if (!name)
        return nullptr;
    for (int32_t i = 0; i < m_animationCount; ++i) {
        if (m_animations[size_t(i)]->isNamed(name))
            return m_animations[size_t(i)];
    }
    return nullptr;
}

// On failure the unique_ptr still owns the object and deletes it when it goes out of scope. On
// success, release hands ownership to the array, and the destructor deletes it.
bool Level::AddObject(std::unique_ptr<SceneObject> object) {
    if (!object || m_objectCount >= kMaxObjects)
        return false;
    m_objects[size_t(m_objectCount++)] = object.release();
    return true;
}

bool Level::AddAnimation(std::unique_ptr<Animation> animation) {
    if (!animation || m_animationCount >= kMaxAnimations)
        return false;
    m_animations[size_t(m_animationCount++)] = animation.release();
    return true;
}

// The display is handed the stored copy, which may be shorter than the name given.
void Level::SetBackground(const char* name) {
    CopyToField(m_background, sizeof m_background, name);
    if (g_display)
        g_display->SetBackground(m_background);
}

void Level::SetMask(const char* name) {
    CopyToField(m_mask, sizeof m_mask, name);
    if (HeroRoster* roster = heroes())
        roster->maskChanged(*this);
}

void Level::SetPerspective(float a, float b, float c) {
    m_perspective = {a, b, c};
    if (HeroRoster* roster = heroes())
        roster->perspectiveChanged(a, b, c);
}

// --- Saved games ---

bool Level::Save(std::FILE* file) {
    // ReadSaved reads a kind code before each object's Load, so the record each object's Save
    // writes has to begin with that code. Each loop stops at the first failed write, and io.fail
    // makes the final result false.
    RecordIo io(file, RecordDirection::Write);
    io.text(m_name, sizeof m_name);
    io.text(m_background, sizeof m_background);
    io.text(m_mask, sizeof m_mask);
    for (float& value : m_perspective)
        io.f32(value);
    io.i32(m_fixedScroll);
    io.i32(m_objectCount);
    for (int32_t i = 0; i < m_objectCount && io.ok(); ++i) {
        if (!m_objects[size_t(i)]->Save(file))
            io.fail();
    }
    io.i32(m_animationCount);
    for (int32_t i = 0; i < m_animationCount && io.ok(); ++i) {
        if (!m_animations[size_t(i)]->save(file))
            io.fail();
    }
    io.i32(m_entryPointCount);
    for (int32_t i = 0; i < m_entryPointCount && io.ok(); ++i)
        transferEntryPoint(io, m_entryPoints[size_t(i)]);
    return io.ok();
}

std::unique_ptr<Level> Level::ReadSaved(std::FILE* file, std::string& error) {
    // The private constructor imports no module and adds no talk objects, so reading a record
    // changes nothing in the running game.
    std::unique_ptr<Level> level(new Level);
    RecordIo io(file, RecordDirection::Read);
    io.text(level->m_name, sizeof level->m_name);
    io.text(level->m_background, sizeof level->m_background);
    io.text(level->m_mask, sizeof level->m_mask);
    for (float& value : level->m_perspective)
        io.f32(value);
    io.i32(level->m_fixedScroll);
    // One count variable serves all three lists in turn.
    int32_t count = 0;
    if (!readCount(io, file, kMaxObjects, "scene objects", count, error))
        return nullptr;
    // Objects are numbered from 1 in the error messages: a failure on the third object reads "its
    // scene object 3 …".
    for (int32_t i = 0; i < count; ++i) {
        int32_t code = -1;
        io.i32(code);
        if (!io.ok()) {
            error = "its record " + readFailure(file);
            return nullptr;
        }
        std::unique_ptr<SceneObject> object = makeSavedObject(code);
        if (!object) {
            error = "its scene object " + std::to_string(i + 1) + " has the unknown kind code " +
                    std::to_string(code);
            return nullptr;
        }
        if (!object->Load(file)) {
            error = "its scene object " + std::to_string(i + 1) + " " + readFailure(file);
            return nullptr;
        }
        // The count was already checked against kMaxObjects on an empty level, so this append
        // cannot fail.
        level->AddObject(std::move(object));
    }
    if (!readCount(io, file, kMaxAnimations, "animations", count, error))
        return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        auto animation = std::make_unique<Animation>();
        if (!animation->load(file)) {
            error = "its animation " + std::to_string(i + 1) + " " + readFailure(file);
            return nullptr;
        }
        level->AddAnimation(std::move(animation));
    }
    if (!readCount(io, file, kMaxEntryPoints, "entry points", count, error))
        return nullptr;
    // The loop stops at the first failed read, and the one check after it reports the failure.
    for (int32_t i = 0; i < count && io.ok(); ++i)
        transferEntryPoint(io, level->m_entryPoints[size_t(level->m_entryPointCount++)]);
    if (!io.ok()) {
        error = "its record " + readFailure(file);
        return nullptr;
    }
    return level;
}

// The same function serves Save and ReadSaved, because RecordIo reads or writes according to its
// direction.
void Level::transferEntryPoint(RecordIo& io, EntryPoint& entry) {
    io.bytes(reinterpret_cast<uint8_t*>(entry.name), sizeof entry.name);
    entry.name[sizeof entry.name - 1] = '\0'; // a name always ends inside its field
    io.i32(entry.x);
    io.i32(entry.y);
}

// This does for a level read from a record what the constructor does for a new one.
void Level::TakePlaceInGame() {
    if (g_scripts)
        m_module = g_scripts->ImportModule(m_name);
    for (int32_t i = 0; i < m_animationCount; ++i)
        m_animations[size_t(i)]->resumeAfterLoad();
}

// Any negative value is stored as -1: -5 becomes -1, while 0 stays 0.
void Level::SetFixedScroll(int32_t x) {
    m_fixedScroll = x < 0 ? -1 : x;
    if (g_display)
        g_display->setFixedScroll(m_fixedScroll);
}

} // namespace qm
