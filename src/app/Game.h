#pragma once

#include "app/InputSink.h"
#include "app/Options.h"
#include "script/GameLink.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class Animation;
class HeroRoster;
class Level;
class SavedGameLoader;
class ScriptTimers;

// What a level request does, by its first character.
enum class RequestKind { None, LoadGame, ReturnFromMenu, NewGame, OpenMenu, EndProgram, ChangeLevel };

// The running game: the levels visited so far and the current one, the menu, the player's options,
// the footstep sound sets, the input block and the pending level request. Start-up creates the one
// instance; the main loop calls Update once a frame and hands it every key and button (InputSink).
//
// Level changes never happen inside a script call. The engine functions that change level only store
// a request (RequestLevel); the next Update carries it out, after the script call has ended. Input
// becomes calls of named script functions ("Click_" + object name, "Unhandled", "GotoHeroes",
// "Unclick", "Click_Keypress", "Click_Keyup").
//
// The heroes, the timers and the saved games are reached through interfaces (HeroRoster,
// ScriptTimers, SavedGameLoader); while one is missing, its part of the game does not exist. Main
// thread only (the engine functions reach it while the main thread waits for the script).
class Game final : public GameLink, public InputSink {
public:
    static constexpr int32_t kMaxLevels = 500;
    static constexpr int32_t kMaxFootstepSets = 10;
    static constexpr int32_t kMaxFootstepNames = 10;
    static constexpr size_t kTextBytes = 256; // requests, captions, level and sound names
    static constexpr const char* kInitLevel = "init";
    static constexpr const char* kCursorObject = "Cursor";

    // Attaches itself to the script host, and makes the display the stage of every animation.
    Game();
    // The program keeps its game to the end; a game that is destroyed destroys its levels.
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Start-up's last step: the options are read and the level "init" is entered.
    void Initialise();

    // The frame: returns 1 to end the program, else 0.
    int Update();

    // --- Input (InputSink) ---
    void KeyDown(uint16_t unicode, int32_t sym) override;
    void KeyUp(uint16_t unicode, int32_t sym) override;
    void ButtonDown(int32_t x, int32_t y, int button) override;
    void ButtonUp(int32_t x, int32_t y, int button) override;
    void MouseMoved(int32_t x, int32_t y) override;

    // --- Level requests ---
    // Stores a request (both texts copied, cut to 255 characters); a later request in the same frame
    // replaces an earlier one. The level name, "$" + file, "%" [+ level], "&", "*" or "@".
    void RequestLevel(const char* request, const char* entry);
    static RequestKind KindOf(const char* request);
    const char* pendingRequest() const { return m_pendingRequest; }
    const char* pendingEntry() const { return m_pendingEntry; }

    // Enters the level of that name, creating it (and running its "Init") on the first visit, then
    // "Start"s it.
    void EnterLevel(const char* name);
    // The primary hero's party enters the current level at the entry point of that name.
    void PlaceHeroesAtEntry(const char* entry);
    void OpenMenu();
    // `levelFollows`: the request names the level to go to, so the menu's picture is not restored.
    void ReturnFromMenu(bool levelFollows);
    void StartNewGame();
    // The start of loading a saved game, once the file has been read and checked: no request, no input
    // block (the pointer shows again), no talk choice, no current level; the waiting script is ended,
    // the scripts are reloaded, every sound stops, the music is reset, and every hero and level is
    // discarded. The timers, the options and the display's own objects stay.
    void BeginLoadedGame();
    // The levels read from a saved game become the game's, in their order: each imports its module,
    // the one named "Menu" becomes the menu level (without one there is none until the menu is
    // opened), and `currentLevelName` becomes the current level's name (ResumeLoadedLevel follows).
    void AdoptLoadedLevels(std::vector<std::unique_ptr<Level>> levels, const std::string& currentLevelName);
    // The end of loading a saved game, once its levels and the name of the current one are read: the
    // level of that name becomes current, the display takes its objects and the level is made ready
    // (Level::ReadyAfterLoad, which ends with its "OnLoad"). Nothing is current when no level has
    // that name.
    void ResumeLoadedLevel();
    // Ends a script call that still waits (for a walk): cancel, then a bare hand-over.
    void DrainScript();

    // --- The turn protocol (GameLink) ---
    bool isDraining() const override { return m_draining != 0; }
    bool isVideoPlaying() const override { return m_videoPlaying != 0; }
    // Block: +1 or -1; at 0 the pointer is shown, at 1 hidden. The count has no lower bound.
    void ChangeInputBlock(bool on) override;
    int32_t inputBlockCount() const { return m_inputBlockCount; }

    // StartAvi: the movie player starts the movie with its sound on the display's screen; the game
    // plays it from the next frame on while this returns true. Without a movie player or a display
    // nothing plays and the result is false.
    bool StartVideo(const char* movie, const char* sound);

    // Talks: while the player must pick a line, the pointer is shown and the next click is the pick;
    // when the choice closes, the pointer is hidden again if input is blocked.
    void SetTalkChoiceMode(bool on);
    bool talkChoiceMode() const { return m_talkChoiceMode != 0; }

    // SetWParam: the caption and the icon (a BMP file) take effect at the next level entry.
    void SetWindowParameters(const char* caption, const char* iconPath);

    // --- Footstep sounds ---
    // SetSurfaces: at most kMaxFootstepSets sets of at most kMaxFootstepNames names (names cut to 255
    // characters). False, and nothing changed, when there are more.
    bool SetFootstepSounds(const std::vector<std::vector<std::string>>& sets);
    // SetSurface.
    void SelectFootstepSet(int32_t index) { m_currentSurface = index; }
    // The sound a hero's step plays: name `index` of the selected set; "" when there is none.
    const char* FootstepSound(int32_t index) const;
    int32_t currentSurface() const { return m_currentSurface; }
    int32_t surfaceCount() const { return m_surfaceCount; }

    // --- Levels ---
    Level* FindLevel(const char* name) const;
    // Level `index` in the order of first visit (0 to levelCount() - 1).
    Level* level(int32_t index) const { return m_levels[size_t(index)]; }
    // The current level's animation of that name, or null.
    Animation* FindAnimation(const char* name) const;
    Level* currentLevel() const { return m_currentLevel; }
    Level* menuLevel() const { return m_menuLevel; }
    int32_t levelCount() const { return m_levelCount; }
    const char* currentLevelName() const { return m_currentLevelName; }
    bool isEntering() const { return m_entering != 0; }

    // --- Game state and options ---
    int32_t GetState() const { return m_gameStarted; }
    int32_t GetOption(int32_t index) const { return m_options.get(index); }
    // Stores the value and writes the whole options file; an index that addresses no slot (a negative
    // one) changes nothing and leaves the file alone.
    void SetOption(int32_t index, int32_t value);
    void LoadOptions() { m_options.load(); }
    void SaveOptions() const { m_options.save(); }

    // --- The subsystems of later parts ---
    HeroRoster* heroes() const { return m_heroes; }
    void attachHeroes(HeroRoster* heroes) { m_heroes = heroes; }
    void attachTimers(ScriptTimers* timers) { m_timers = timers; }
    ScriptTimers* timers() const { return m_timers; }
    void attachSavedGames(SavedGameLoader* savedGames) { m_savedGames = savedGames; }
    SavedGameLoader* savedGames() const { return m_savedGames; }

private:
    // Carries out the pending request; returns its kind.
    RequestKind carryOutRequest();
    void applyPendingCaption();
    bool anyHeroWalking() const;
    void destroyLevels();
    // The first steps of a new or loaded game: the waiting script is ended, the scripts reloaded,
    // every sound stopped and the music reset.
    void endScriptsAndSounds();
    // Once the old game's levels are gone, a script that still waited for one of its animations ends.
    void endWaitForOldGame();

    // Fields in the order of the game's data model.
    int32_t m_levelCount = 0;
    std::array<Level*, kMaxLevels> m_levels{}; // owned, in the order of first visit
    Level* m_currentLevel = nullptr;
    Level* m_menuLevel = nullptr;
    Level* m_interruptedLevel = nullptr; // current when the menu was opened
    char m_pendingRequest[kTextBytes] = {};
    char m_pendingEntry[kTextBytes] = {};
    int32_t m_inputBlockCount = 0;
    uint8_t m_entering = 0;
    uint8_t m_talkChoiceMode = 0;
    int32_t m_gameStarted = 0;
    char m_pendingCaption[kTextBytes] = {};
    char m_pendingIcon[kTextBytes] = {};
    Options m_options;
    char m_menuBackground[kTextBytes] = {};
    int32_t m_menuScroll = -1;
    int32_t m_currentSurface = 0;
    int32_t m_surfaceCount = 0;
    std::array<int32_t, kMaxFootstepSets> m_namesPerSurface{};
    std::array<std::array<std::array<char, kTextBytes>, kMaxFootstepNames>, kMaxFootstepSets>
        m_footstepSounds{};
    uint8_t m_videoPlaying = 0;
    uint8_t m_draining = 0;
    char m_currentLevelName[kTextBytes] = {};

    HeroRoster* m_heroes = nullptr;
    ScriptTimers* m_timers = nullptr;
    SavedGameLoader* m_savedGames = nullptr;
    bool m_windowActive = true; // as at the last frame; the window counts as active at start
};

} // namespace qm
