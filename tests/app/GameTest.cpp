#include "app/Game.h"

#include "app/Level.h"
#include "app/Runtime.h"
#include "media/Display.h"
#include "media/SceneFixtures.h"
#include "media/VideoPlayer.h"
#include "platform/InputTranslator.h"
#include "script/ScriptTestHost.h"
#include "world/AnimationStage.h"
#include "world/HeroRoster.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// The heroes' side of the game, as far as the game and its levels tell it something: every frame's
// hero step is counted, and the walk mask's perspective and mask are logged with what the display
// showed at that moment.
struct RecordingRoster final : HeroRoster {
    int updates = 0;
    std::vector<std::string> log;

    void updateAll() override { ++updates; }
    void separatePrimaryFollower() override {}
    bool anyWalking() const override { return false; }
    void placeAtEntry(Level&, const char*) override {}
    void hideAll() override {}
    void returnToLevel(const char*) override {}
    void discardAll() override {}
    void maskChanged(Level& level) override { log.push_back(std::string("mask ") + level.mask()); }
    bool saveHeroes(std::FILE*) override { return true; }
    void restoreHeroes(SavedHeroes&) override {}
    void setLoading(bool) override {}
    void perspectiveChanged(float a, float b, float c) override {
        log.push_back("perspective " + number(a) + " " + number(b) + " " + number(c) + " over " +
                      g_display->backgroundName() + " at " + std::to_string(g_display->fixedScroll()));
    }
    static std::string number(float value) { return std::to_string(int(value)); }
};

// A movie player whose movie goes on for `frames` frames after its first, then ends.
struct ScriptedPlayer final : VideoPlayer {
    int frames = 0;
    int shown = 0;
    std::vector<std::string> calls;

    bool start(const char* movie, const char* sound, Screen&) override {
        calls.push_back(std::string("start ") + movie + " " + sound);
        return true;
    }
    bool showNextFrame() override {
        calls.emplace_back("frame");
        return ++shown <= frames;
    }
    void stop() override { calls.emplace_back("stop"); }
    bool isOpen() const override { return true; }
    void clearScreen() override { calls.emplace_back("clear"); }
    void freeOverlay() override { calls.emplace_back("free"); }
};

// A game on the test host's scripts and a headless display, with a recording roster as its heroes.
// Its levels are modules of the test, each logging its "Start" and "OnLoad" calls.
class GameTest : public testing::Test {
protected:
    GameTest() {
        g_game = &game;
        game.attachHeroes(&roster);
    }
    ~GameTest() override {
        g_video = nullptr;
        g_game = nullptr;
        scripts.host().attachGame(&scripts.game());
        AnimationStage::Set(nullptr);
    }
    void TearDown() override { EXPECT_TRUE(scripts.takeErrors().empty()); }

    std::string addLevel(const std::string& stem, const std::string& onLoad = "") {
        const std::string name = UniqueModuleName(stem);
        scripts.loadModule(name, "import engine\n"
                                 "calls = []\n"
                                 "def Start(): calls.append('Start')\n"
                                 "def OnLoad():\n"
                                 "    calls.append('OnLoad')\n" +
                                     (onLoad.empty() ? "" : "    " + onLoad + "\n"));
        return name;
    }
    std::string calls(const std::string& level) { return scripts.repr(level, "calls"); }
    // A level change as the scripts ask for it, carried out by the next frame.
    void enter(const std::string& level) {
        game.RequestLevel(level.c_str(), "");
        game.Update();
    }

    ScriptTestHost& scripts = ScriptTestHost::Get();
    SceneDisplay scene;
    RecordingRoster roster;
    Game game;
};

TEST_F(GameTest, ALoadedLevelIsMadeReadyInOrderAndEndsWithItsOnLoad) {
    // "OnLoad" changes the perspective: it must see everything else already in place.
    const std::string saved = addLevel("loaded", "engine.SetFocus(4, 5, 6)");
    enter(saved);
    Level* level = game.currentLevel();
    ASSERT_NE(level, nullptr);
    level->SetBackground("BACK\\saved.TIF");
    level->SetFixedScroll(40);
    level->SetPerspective(1, 2, 3);
    level->SetMask("MASK\\saved.TIF");

    // What a load leaves behind before the level is readied: another picture, no scroll, another
    // module current (its own "OnLoad" must not run).
    scene.display().SetBackground("BACK\\other.TIF");
    scene.display().setFixedScroll(-1);
    const std::string other = addLevel("other");
    roster.log.clear();

    game.ResumeLoadedLevel();
    EXPECT_EQ(game.currentLevel(), level);
    EXPECT_EQ(roster.log, (std::vector<std::string>{"perspective 1 2 3 over BACK\\saved.TIF at 40",
                                                    "mask MASK\\saved.TIF",
                                                    "perspective 4 5 6 over BACK\\saved.TIF at 40"}));
    EXPECT_STREQ(scene.display().backgroundName(), "BACK\\saved.TIF");
    EXPECT_EQ(scene.display().fixedScroll(), 40);
    EXPECT_EQ(calls(saved), "['Start', 'OnLoad']");
    EXPECT_EQ(calls(other), "[]");
}

TEST_F(GameTest, AMovieTakesTheFramesUntilItEndsAndAClickStopsIt) {
    const std::string first = addLevel("beforeMovie");
    const std::string second = addLevel("afterMovie");
    enter(first);

    EXPECT_FALSE(game.StartVideo("intro.avi", "intro.wav")) << "without a movie player nothing plays";
    EXPECT_FALSE(game.isVideoPlaying());

    ScriptedPlayer player;
    player.frames = 1;
    g_video = &player;
    ASSERT_TRUE(game.StartVideo("intro.avi", "intro.wav"));
    EXPECT_TRUE(game.isVideoPlaying());
    game.RequestLevel(second.c_str(), "");
    roster.updates = 0;

    game.ChangeInputBlock(true);
    game.ButtonDown(10, 10, 1);
    game.ChangeInputBlock(false);
    EXPECT_EQ(player.calls.back(), "stop") << "a blocked click stops the movie";

    game.Update(); // the movie goes on: nothing else moves, the request waits
    EXPECT_EQ(roster.updates, 0);
    EXPECT_STREQ(game.currentLevel()->name(), first.c_str());
    EXPECT_TRUE(game.isVideoPlaying());

    game.Update(); // the movie ends: no hero step yet, the request is carried out, the overlay goes
    EXPECT_FALSE(game.isVideoPlaying());
    EXPECT_EQ(roster.updates, 0);
    EXPECT_STREQ(game.currentLevel()->name(), second.c_str());
    EXPECT_EQ(calls(second), "['Start']");

    game.Update();
    EXPECT_EQ(roster.updates, 1);
    EXPECT_EQ(player.calls,
              (std::vector<std::string>{"start intro.avi intro.wav", "stop", "frame", "frame", "free"}));
}

TEST_F(GameTest, AMinimisedWindowHoldsTheMovieAndItsReturnClearsTheScreenUnderIt) {
    enter(addLevel("withMovie"));
    ScriptedPlayer player;
    player.frames = 5;
    g_video = &player;
    ASSERT_TRUE(game.StartVideo("intro.avi", "intro.wav"));
    game.Update();
    SetApplicationActive(false);
    game.Update();
    game.Update();
    SetApplicationActive(true);
    game.Update();
    EXPECT_EQ(player.calls,
              (std::vector<std::string>{"start intro.avi intro.wav", "frame", "clear", "frame"}));
    EXPECT_TRUE(game.isVideoPlaying());
}

} // namespace
} // namespace qm::test
