#include "app/Level.h"

#include "app/Game.h"
#include "app/Runtime.h"
#include "media/Display.h"
#include "platform/FixedText.h"
#include "script/ScriptHost.h"
#include "world/Animation.h"
#include "world/HeroRoster.h"
#include "world/SceneObject.h"

#include <cstring>

namespace qm {
namespace {

HeroRoster* heroes() {
    return g_game ? g_game->heroes() : nullptr;
}

} // namespace

Level::Level(const char* name) {
    CopyToField(m_name, sizeof m_name, name);
    if (g_scripts)
        m_module = g_scripts->ImportModule(m_name);
}

Level::~Level() {
    for (int32_t i = 0; i < m_objectCount; ++i)
        delete m_objects[size_t(i)];
    for (int32_t i = 0; i < m_animationCount; ++i)
        delete m_animations[size_t(i)];
}

bool Level::isMenu() const {
    return std::strcmp(m_name, kMenuName) == 0;
}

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
    if (mask[0] && std::strcmp(mask, m_mask) == 0)
        SetMask(mask);
}

void Level::ReadyAfterLoad() {
    if (g_display) {
        g_display->SetBackground(m_background);
        g_display->setFixedScroll(m_fixedScroll);
    }
    if (HeroRoster* roster = heroes())
        roster->perspectiveChanged(m_perspective[0], m_perspective[1], m_perspective[2]);
    char mask[kNameBytes];
    std::memcpy(mask, m_mask, sizeof mask);
    SetMask(mask);
    MakeCurrentModule();
    if (g_scripts)
        g_scripts->CallScript("OnLoad");
}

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

void Level::SetFixedScroll(int32_t x) {
    m_fixedScroll = x < 0 ? -1 : x;
    if (g_display)
        g_display->setFixedScroll(m_fixedScroll);
}

} // namespace qm
