#include "app/Game.h"

#include "app/Level.h"
#include "app/Runtime.h"
#include "app/SavedGameLoader.h"
#include "app/ScriptTimers.h"
#include "media/Display.h"
#include "media/MusicPlayer.h"
#include "media/SoundSystem.h"
#include "media/VideoPlayer.h"
#include "platform/CodePage.h"
#include "platform/FatalError.h"
#include "platform/FixedText.h"
#include "platform/GamePaths.h"
#include "platform/InputTranslator.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "script/ScriptHost.h"
#include "world/Animation.h"
#include "world/AnimationStage.h"
#include "world/HeroRoster.h"
#include "world/SceneObject.h"
#include "world/TalkStage.h"

#include <cstring>
#include <string>

#include <SDL.h>

namespace qm {
namespace {

// The display is where animations show their frames: a part goes to the object of its name, a depth
// cue sets an object's depth.
class DisplayStage final : public AnimationStage {
public:
    void showPart(const char* object, const char* resource, int32_t frame, int32_t part) override {
        if (g_display)
            g_display->showAnimationPart(object, resource, frame, part);
    }
    void setObjectDepth(const char* object, int32_t z) override {
        if (g_display)
            g_display->ObjZ(object, z);
    }
};

DisplayStage g_displayStage;

// Talks move the current level's heads and offer their choices on the display's "Dialog" panel,
// while the game takes the next click as the pick.
class GameTalkStage final : public TalkStage {
public:
    Animation* findAnimation(const char* name) override {
        return g_game ? g_game->FindAnimation(name) : nullptr;
    }
    void addChoiceLine(const char* key) override {
        if (g_display)
            g_display->dialogLine(key);
    }
    void showChoices() override {
        if (g_display)
            g_display->showDialog();
    }
    void clearChoices() override {
        if (g_display)
            g_display->dialogLine(nullptr);
    }
    void setChoiceMode(bool on) override {
        if (g_game)
            g_game->SetTalkChoiceMode(on);
    }
};

GameTalkStage g_talkStage;

// The display's cursors, toolbars and tools are animations too; the display reaches them through
// these.
const char* animationName(const Animation& animation) {
    return animation.name();
}

void stepAnimation(Animation& animation) {
    animation.step();
}

// A tool becomes the pointer: its part also shows on the display's "Cursor" object, and it plays.
void startAsCursor(Animation& animation) {
    animation.setPartRedirect(animation.name(), Game::kCursorObject);
    if (!animation.running())
        animation.start(1, LoopMode::Loop, nullptr, -1, WaitMode::Off);
}

// The tool stops being the pointer: its part shows on its own object only, and it stops playing.
void stopAsCursor(Animation& animation) {
    animation.setPartRedirect("", "");
    animation.stop();
}

void destroyAnimation(Animation* animation) {
    delete animation;
}

ScriptHost* scripts() {
    return g_scripts;
}

} // namespace

Game::Game() {
    if (g_scripts)
        g_scripts->attachGame(this);
    AnimationStage::Set(&g_displayStage);
    TalkStage::Set(&g_talkStage);
    if (g_display) {
        AnimationDriver driver;
        driver.name = animationName;
        driver.step = stepAnimation;
        driver.startAsCursor = startAsCursor;
        driver.stopAsCursor = stopAsCursor;
        driver.destroy = destroyAnimation;
        g_display->setAnimationDriver(driver);
    }
}

Game::~Game() {
    destroyLevels();
}

void Game::Initialise() {
    LoadOptions();
    EnterLevel(kInitLevel);
}

// --- The frame ---

int Game::Update() {
    // 1, 2. While the window is minimised nothing advances: no timer, no animation, no picture.
    if (!IsApplicationActive()) {
        if (m_windowActive && g_sound)
            g_sound->pauseAll(true);
        m_windowActive = false;
        return 0;
    }
    if (!m_windowActive) {
        if (g_sound)
            g_sound->pauseAll(false);
        if (g_video && g_video->isOpen())
            g_video->clearScreen();
        m_windowActive = true;
    }

    // 3. A movie that a script plays takes the whole frame until it ends.
    bool videoJustEnded = false;
    if (m_videoPlaying) {
        m_videoPlaying = g_video && g_video->showNextFrame() ? 1 : 0;
        if (g_sound)
            g_sound->update();
        if (g_music)
            g_music->update();
        if (m_videoPlaying)
            return 0;
        // The script that waits for the movie's end goes on; it may start another movie.
        if (scripts())
            scripts()->CallScript(nullptr);
        if (g_display)
            g_display->requestFullRedraw();
        if (m_videoPlaying) {
            m_videoPlaying = g_video && g_video->showNextFrame() ? 1 : 0;
            return 0;
        }
        videoJustEnded = true;
    }

    if (!videoJustEnded) {
        // 4, 5. The heroes walk and animate; the primary hero's follower never shares its depth.
        if (m_heroes) {
            m_heroes->updateAll();
            m_heroes->separatePrimaryFollower();
        }
        // 6. The level's animations, then the timers.
        if (m_currentLevel)
            m_currentLevel->Update();
        if (m_timers)
            m_timers->step();
    }

    // 7. The pending request.
    const RequestKind request = carryOutRequest();
    if (request == RequestKind::EndProgram)
        return 1;
    if (request != RequestKind::None && m_currentLevel)
        m_currentLevel->Update();

    // 8. The frame, unless a new game has just begun.
    if (request != RequestKind::NewGame && g_display)
        g_display->render();

    // 9. Sound and music.
    if (g_sound)
        g_sound->update();
    if (g_music)
        g_music->update();

    // 10. The movie that has just ended leaves the screen.
    if (videoJustEnded && g_video)
        g_video->freeOverlay();
    return 0;
}

RequestKind Game::KindOf(const char* request) {
    switch (request[0]) {
    case '\0':
        return RequestKind::None;
    case '$':
        return RequestKind::LoadGame;
    case '%':
        return RequestKind::ReturnFromMenu;
    case '&':
        return RequestKind::NewGame;
    case '*':
        return RequestKind::OpenMenu;
    case '@':
        return RequestKind::EndProgram;
    default:
        return RequestKind::ChangeLevel;
    }
}

// A request that enters a level is taken off before it runs, so that a request its "Init" or "Start"
// makes stays for the next frame; the others are taken off after they ran, so that a request made
// meanwhile (by "OnLoad", or the menu's "Init" and "Start") is dropped.
RequestKind Game::carryOutRequest() {
    const RequestKind kind = KindOf(m_pendingRequest);
    char request[kTextBytes];
    std::memcpy(request, m_pendingRequest, sizeof request);
    switch (kind) {
    case RequestKind::None:
        break;
    case RequestKind::LoadGame:
        if (m_savedGames)
            m_savedGames->loadGame(request + 1);
        m_pendingRequest[0] = '\0';
        break;
    case RequestKind::ReturnFromMenu:
        if (request[1] == '\0') {
            ReturnFromMenu(false);
            m_pendingRequest[0] = '\0';
        } else {
            m_pendingRequest[0] = '\0';
            ReturnFromMenu(true);
            CopyToField(m_currentLevelName, sizeof m_currentLevelName, request + 1);
            EnterLevel(request + 1);
        }
        break;
    case RequestKind::NewGame:
        m_pendingRequest[0] = '\0';
        StartNewGame();
        break;
    case RequestKind::OpenMenu:
        OpenMenu();
        m_pendingRequest[0] = '\0';
        break;
    case RequestKind::EndProgram:
        break;
    case RequestKind::ChangeLevel:
        m_pendingRequest[0] = '\0';
        CopyToField(m_currentLevelName, sizeof m_currentLevelName, request);
        EnterLevel(request);
        break;
    }
    return kind;
}

void Game::RequestLevel(const char* request, const char* entry) {
    CopyToField(m_pendingRequest, sizeof m_pendingRequest, request ? request : "");
    CopyToField(m_pendingEntry, sizeof m_pendingEntry, entry ? entry : "");
}

// --- Levels ---

void Game::EnterLevel(const char* name) {
    // The name may be one of the game's own fields that this work changes: keep a copy.
    char levelName[kTextBytes];
    CopyToField(levelName, sizeof levelName, name);
    const bool menu = std::strcmp(levelName, Level::kMenuName) == 0;

    m_entering = 1;
    if (m_currentLevel && !menu)
        m_currentLevel->Leave();
    Level* level = FindLevel(levelName);
    if (level) {
        m_currentLevel = level;
    } else {
        if (m_levelCount >= kMaxLevels)
            FatalError(std::string("The game cannot hold more than 500 levels; the level \"") + levelName +
                       "\" cannot be entered.");
        level = new Level(levelName); // imports its module
        m_levels[size_t(m_levelCount++)] = level;
        m_currentLevel = level;
        level->RunCreationStep();
    }
    m_currentLevel->Show();
    PlaceHeroesAtEntry(m_pendingEntry);
    m_entering = 0;
    m_currentLevel->Start();
    if (menu)
        m_menuLevel = m_currentLevel;
    applyPendingCaption();
}

void Game::PlaceHeroesAtEntry(const char* entry) {
    if (m_heroes && m_currentLevel)
        m_heroes->placeAtEntry(*m_currentLevel, entry);
}

void Game::OpenMenu() {
    // The menu opened over itself would make the menu its own way back: the game's level is kept.
    if (m_currentLevel && m_currentLevel == m_menuLevel)
        return;
    m_interruptedLevel = m_currentLevel;
    if (m_currentLevel)
        m_currentLevel->Pause(true);
    if (g_display) {
        CopyToField(m_menuBackground, sizeof m_menuBackground, g_display->backgroundName());
        m_menuScroll = g_display->fixedScroll();
        g_display->setFixedScroll(-1);
    }
    if (!m_menuLevel) {
        m_pendingEntry[0] = '\0';
        EnterLevel(Level::kMenuName);
    }
    m_currentLevel = m_menuLevel;
    if (m_heroes)
        m_heroes->hideAll();
    // The hover state points into the game level's objects: the menu's objects take their places,
    // so it starts afresh, as on entering a level.
    if (g_display)
        g_display->resetHover();
    m_currentLevel->Show();
    m_currentLevel->Start();
}

void Game::ReturnFromMenu(bool levelFollows) {
    // Without an opened menu there is no level to go back to; a level that the request names is
    // still entered. The way back is used once: a later return without a new opening of the menu
    // finds none.
    if (!m_interruptedLevel)
        return;
    if (m_menuLevel)
        m_menuLevel->Leave(); // the display forgets the menu's hovered object too
    m_currentLevel = m_interruptedLevel;
    m_interruptedLevel = nullptr;
    m_currentLevel->Pause(false);
    if (!levelFollows && g_display) {
        g_display->SetBackground(m_menuBackground);
        g_display->setFixedScroll(m_menuScroll);
    }
    if (m_heroes)
        m_heroes->returnToLevel(m_currentLevelName);
    m_currentLevel->Show();
    m_currentLevel->MakeCurrentModule();
    if (scripts())
        scripts()->CallScript("OnLoad");
}

void Game::StartNewGame() {
    if (m_timers)
        m_timers->clear();
    m_gameStarted = 1;
    endScriptsAndSounds();
    destroyLevels();
    if (m_heroes)
        m_heroes->discardAll();
    if (g_display)
        g_display->resetLevel();
    endWaitForOldGame();
    LoadOptions();
    EnterLevel(kInitLevel);
}

void Game::BeginLoadedGame() {
    m_pendingRequest[0] = '\0';
    m_talkChoiceMode = 0;
    // The block is lifted at once: the pointer that it hid shows again, as the last Block(0) would
    // have shown it.
    if (m_inputBlockCount > 0 && g_display)
        g_display->Show(kCursorObject);
    m_inputBlockCount = 0;
    m_currentLevel = nullptr;
    endScriptsAndSounds();
    if (m_heroes)
        m_heroes->discardAll();
    destroyLevels();
    if (g_display)
        g_display->resetHover();
    endWaitForOldGame();
}

void Game::endScriptsAndSounds() {
    DrainScript();
    if (scripts())
        scripts()->ReloadScriptModules();
    if (g_sound)
        g_sound->stopAll();
    if (g_music)
        g_music->reset();
}

void Game::endWaitForOldGame() {
    // A script that still waits for an animation of the old game finds it gone at this hand-over and
    // ends before the new game's scripts run (they would otherwise run inside it, cancelled).
    if (scripts() && scripts()->busy)
        scripts()->CallScript(nullptr);
}

void Game::AdoptLoadedLevels(std::vector<std::unique_ptr<Level>> levels,
                             const std::string& currentLevelName) {
    for (std::unique_ptr<Level>& level : levels) {
        if (m_levelCount >= kMaxLevels)
            break; // a saved game holds at most as many as the game can
        Level* adopted = level.release();
        m_levels[size_t(m_levelCount++)] = adopted;
        adopted->TakePlaceInGame();
        if (adopted->isMenu() && !m_menuLevel)
            m_menuLevel = adopted;
    }
    CopyToField(m_currentLevelName, sizeof m_currentLevelName, currentLevelName);
}

void Game::ResumeLoadedLevel() {
    m_currentLevel = FindLevel(m_currentLevelName);
    if (!m_currentLevel)
        return;
    m_currentLevel->Show();
    m_currentLevel->ReadyAfterLoad();
}

void Game::destroyLevels() {
    // The display borrows the current level's objects: it lets go of them first.
    if (g_display)
        g_display->setLevelObjects(nullptr, 0);
    for (int32_t i = 0; i < m_levelCount; ++i) {
        delete m_levels[size_t(i)];
        m_levels[size_t(i)] = nullptr;
    }
    m_levelCount = 0;
    m_menuLevel = nullptr;
    m_currentLevel = nullptr;
    m_interruptedLevel = nullptr;
}

void Game::DrainScript() {
    m_draining = 1;
    if (scripts()) {
        scripts()->cancel = true;
        scripts()->CallScript(nullptr);
    }
    m_draining = 0;
}

Level* Game::FindLevel(const char* name) const {
    for (int32_t i = 0; i < m_levelCount; ++i) {
        if (std::strcmp(m_levels[size_t(i)]->name(), name) == 0)
            return m_levels[size_t(i)];
    }
    return nullptr;
}

Animation* Game::FindAnimation(const char* name) const {
    return m_currentLevel ? m_currentLevel->FindAnimation(name) : nullptr;
}

void Game::applyPendingCaption() {
    if (!m_pendingCaption[0])
        return;
    SDL_Window* window = g_screen ? g_screen->window() : nullptr;
    if (window) {
        SDL_Surface* icon = SDL_LoadBMP_RW(SDL_RWFromFile(ResolveGamePath(m_pendingIcon).c_str(), "rb"), 1);
        if (icon) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        }
        // The caption is the game's 8-bit text in its code page; the desktop reads UTF-8.
        const std::string caption = GameTextToUtf8(m_pendingCaption);
        SDL_SetWindowTitle(window, caption.c_str());
        LogVerbose("window caption \"%s\", icon %s", caption.c_str(), icon ? m_pendingIcon : "none");
    }
    m_pendingCaption[0] = '\0';
}

void Game::SetWindowParameters(const char* caption, const char* iconPath) {
    CopyToField(m_pendingCaption, sizeof m_pendingCaption, caption);
    CopyToField(m_pendingIcon, sizeof m_pendingIcon, iconPath);
}

// --- Input ---

bool Game::anyHeroWalking() const {
    return m_heroes && m_heroes->anyWalking();
}

void Game::KeyDown(uint16_t unicode, int32_t sym) {
    if (m_inputBlockCount > 0 || !scripts())
        return;
    if (anyHeroWalking() && scripts()->busy)
        DrainScript();
    scripts()->CallScript("Click_Keypress", "ii", int32_t(unicode), sym);
}

void Game::KeyUp(uint16_t unicode, int32_t sym) {
    if (m_inputBlockCount > 0 || !scripts())
        return;
    scripts()->CallScript("Click_Keyup", "ii", int32_t(unicode), sym);
}

void Game::ButtonDown(int32_t x, int32_t y, int button) {
    if (!scripts())
        return;
    // While a talk offers a choice, any click is the pick (the line under the pointer, or none), also
    // when the talk runs without an input block: the player could not answer otherwise.
    if (m_talkChoiceMode) {
        if (m_currentLevel && g_display)
            m_currentLevel->ChooseTalkLine(g_display->dialogChoice());
        return;
    }
    if (m_inputBlockCount > 0) {
        // Blocked: a click skips the movie, or cuts the spoken line short.
        if (m_videoPlaying) {
            if (g_video)
                g_video->stop();
        } else if (m_currentLevel) {
            m_currentLevel->SkipSpeech();
        }
        return;
    }
    if (button == 3) {
        scripts()->CallScript("Unclick", "ii", x, y);
        return;
    }
    if (button != 1)
        return;
    if (anyHeroWalking() && scripts()->busy)
        DrainScript();
    const char* hovered = g_display ? g_display->hoveredObjectName() : nullptr;
    if (hovered && g_display->findObject(hovered)) {
        // The call may change the object list: the name is copied first.
        const std::string name = hovered;
        scripts()->engineCallCount = 0;
        scripts()->CallScript(("Click_" + name).c_str(), "ii", x, y);
        if (scripts()->engineCallCount == 0)
            scripts()->CallScript("Unhandled", "s", name);
        return;
    }
    const int32_t scrollX = g_display ? g_display->scrollX() : 0;
    const int32_t scrollY = g_display ? g_display->scrollY() : 0;
    scripts()->CallScript("GotoHeroes", "sii", "", x + scrollX, y + scrollY);
}

void Game::ButtonUp(int32_t, int32_t, int) {}

void Game::MouseMoved(int32_t x, int32_t y) {
    if (g_display)
        g_display->setMousePosition(x, y);
}

void Game::ChangeInputBlock(bool on) {
    m_inputBlockCount += on ? 1 : -1;
    if (!g_display)
        return;
    if (m_inputBlockCount == 0)
        g_display->Show(kCursorObject);
    else if (m_inputBlockCount == 1)
        g_display->Hide(kCursorObject);
}

bool Game::StartVideo(const char* movie, const char* sound) {
    const bool playing = g_video && g_display && g_video->start(movie, sound, g_display->screen());
    m_videoPlaying = playing ? 1 : 0;
    return playing;
}

void Game::SetTalkChoiceMode(bool on) {
    m_talkChoiceMode = on ? 1 : 0;
    if (!g_display)
        return;
    // The pointer shows for the pick. Afterwards it is hidden again only while input stays blocked:
    // a talk played without a block leaves the player the pointer.
    if (on || m_inputBlockCount <= 0)
        g_display->Show(kCursorObject);
    else
        g_display->Hide(kCursorObject);
}

// --- Footstep sounds and options ---

bool Game::SetFootstepSounds(const std::vector<std::vector<std::string>>& sets) {
    if (sets.size() > size_t(kMaxFootstepSets))
        return false;
    for (const auto& names : sets) {
        if (names.size() > size_t(kMaxFootstepNames))
            return false;
    }
    m_surfaceCount = int32_t(sets.size());
    m_namesPerSurface.fill(0);
    for (size_t set = 0; set < sets.size(); ++set) {
        m_namesPerSurface[set] = int32_t(sets[set].size());
        for (size_t i = 0; i < sets[set].size(); ++i)
            CopyToField(m_footstepSounds[set][i].data(), kTextBytes, sets[set][i]);
    }
    return true;
}

const char* Game::FootstepSound(int32_t index) const {
    if (m_currentSurface < 0 || m_currentSurface >= m_surfaceCount || index < 0 ||
        index >= m_namesPerSurface[size_t(m_currentSurface)])
        return "";
    return m_footstepSounds[size_t(m_currentSurface)][size_t(index)].data();
}

void Game::SetOption(int32_t index, int32_t value) {
    if (m_options.set(index, value))
        m_options.save();
}

} // namespace qm
