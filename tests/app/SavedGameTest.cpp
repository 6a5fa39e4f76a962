#include "app/SavedGame.h"

#include "app/Game.h"
#include "app/Level.h"
#include "app/Runtime.h"
#include "app/SavedGames.h"
#include "app/TimerTable.h"
#include "media/Display.h"
#include "media/MusicPlayer.h"
#include "media/SceneFixtures.h"
#include "script/ScriptTestHost.h"
#include "support/MediaFixtures.h"
#include "world/ActiveZone.h"
#include "world/Animation.h"
#include "world/AnimationStage.h"
#include "world/Hero.h"
#include "world/HeroList.h"
#include "world/PassiveZone.h"
#include "world/VisibleObject.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

std::string word(int32_t value) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::string counted(const std::string& text) {
    return word(int32_t(text.size() + 1)) + text + std::string(1, '\0');
}

std::string fileBytes(const fs::path& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Where two files first differ, with the bytes there in hex: a whole saved game is too long to print.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    if (at == a.size() && at == b.size())
        return "";
    auto hex = [at](const std::string& bytes) {
        std::string text;
        char digits[4];
        for (size_t i = at; i < bytes.size() && i < at + 16; ++i) {
            std::snprintf(digits, sizeof digits, "%02x ", uint8_t(bytes[i]));
            text += digits;
        }
        return text;
    };
    return "at byte " + std::to_string(at) + " of " + std::to_string(a.size()) + " and " +
           std::to_string(b.size()) + ": " + hex(a) + "| " + hex(b);
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// The music as a saved game sees it: the track it keeps, and what a load asks of it.
struct TrackPlayer final : MusicPlayer {
    std::string track = "Empty";
    std::vector<std::string> calls;

    void request(const char* name) override { track = name; }
    void update() override {}
    void reset() override {
        calls.emplace_back("reset");
        track = "Empty";
    }
    std::string savedTrack() const override { return track; }
    void restoreTrack(const char* name) override {
        calls.push_back(std::string("restore ") + name);
        track = name;
    }
};

// A game on the test host's scripts and a headless display, with its timers and saved games. Its levels
// are modules of the test whose names contain "level", so that their variables are saved; each logs
// its "Start" and "OnLoad" calls (the log is reset with the module when a game is loaded).
class SavedGameTest : public testing::Test {
protected:
    SavedGameTest() {
        g_game = &game;
        g_music = &music;
        game.attachHeroes(&heroes);
        game.attachTimers(&timers);
        game.attachSavedGames(&savedGames);
    }
    ~SavedGameTest() override {
        g_music = nullptr;
        g_game = nullptr;
        scripts.host().attachGame(&scripts.game());
        AnimationStage::Set(nullptr);
    }
    void TearDown() override { EXPECT_TRUE(scripts.takeErrors().empty()); }

    std::string addLevel(const std::string& stem) {
        const std::string name = UniqueModuleName(stem);
        // The log of calls begins with an underscore: it is not saved, so a loaded game that saves
        // again writes what it read.
        scripts.loadModule(name, "_calls = []\n"
                                 "score = 0\n"
                                 "def Start(): _calls.append('Start')\n"
                                 "def OnLoad(): _calls.append('OnLoad')\n");
        return name;
    }
    std::string calls(const std::string& level) { return scripts.repr(level, "_calls"); }
    std::string score(const std::string& level) { return scripts.repr(level, "score"); }
    // A request as the scripts make it, carried out by the next frame.
    void request(const std::string& text) {
        game.RequestLevel(text.c_str(), "");
        game.Update();
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    // With QM_SAVE_SEEDS naming a folder, every game saved here is also copied there: the corpus of
    // the saved-game fuzz target is made of them.
    bool save(const std::string& name) {
        const bool saved = savedGames.saveGame(path(name).c_str());
        if (const char* seeds = std::getenv("QM_SAVE_SEEDS"); saved && seeds) {
            fs::create_directories(seeds);
            fs::copy_file(path(name), fs::path(seeds) / name, fs::copy_options::overwrite_existing);
        }
        return saved;
    }

    // The street with one object of every kind that a level holds, an animation and an entry point,
    // and the yard; the yard is current.
    void buildTwoLevels() {
        street = addLevel("levelStreet");
        yard = addLevel("levelYard");
        request(street);
        Level& level = *game.currentLevel();
        level.SetPerspective(1.5f, 2.0f, -3.0f);
        level.SetFixedScroll(40);
        level.AddEntryPoint("door", 10, 20);
        level.AddObject(std::make_unique<SceneObject>());
        level.AddObject(std::make_unique<VisibleObject>("lamp", 1, 5, true));
        const Rect rect{1, 2, 3, 4};
        level.AddObject(std::make_unique<ActiveZone>("gate", rect, 2, 6, true));
        const int32_t polygon[] = {6, 0, 0, 10, 0, 5, 8};
        level.AddObject(std::make_unique<PassiveZone>("well", polygon, 3, 7, false));
        level.AddAnimation(std::make_unique<Animation>("flag", "anim\\flag.MULT", 10, nullptr));
        scripts.exec(street, "score = 5");
        request(yard);
        scripts.exec(yard, "score = 6");
        // P leads Q and is the primary hero; P stands in the yard; R is on its own.
        for (const char* name : {"P", "Q", "R"}) {
            std::string error;
            ASSERT_NE(heroes.add(std::make_unique<Hero>(name, name, 8, kFps), error), nullptr) << error;
        }
        heroes.link("P", "Q");
        heroes.makePrimary("P");
        heroes.place("P", 100, 50);
    }
    // Every party as "A>B", in hero-list order of their heads, then "*" and the primary hero.
    std::string parties() const {
        std::string text;
        for (int32_t i = 0; i < heroes.count(); ++i) {
            const Hero* hero = heroes.hero(i);
            if (hero->leader())
                continue;
            text += text.empty() ? "" : " ";
            for (; hero; hero = hero->follower())
                text += std::string(hero->name()) + (hero->follower() ? ">" : "");
        }
        return text + " *" + (heroes.primary() ? heroes.primary()->name() : "");
    }
    // Where the primary hero's name lies in a saved game: after the display's section and the
    // footstep set.
    static size_t primaryNameOffset() {
        std::FILE* file = std::tmpfile();
        g_display->save(file);
        const auto size = size_t(std::ftell(file));
        std::fclose(file);
        return size + 4;
    }

    static constexpr std::array<int32_t, 8> kFps = {10, 10, 10, 10, 10, 10, 10, 10};

    ScriptTestHost& scripts = ScriptTestHost::Get();
    TempDir folder;
    SceneDisplay scene;
    HeroList heroes;
    TimerTable timers;
    TrackPlayer music;
    SavedGames savedGames;
    Game game;
    std::string street;
    std::string yard;
};

TEST_F(SavedGameTest, ALoadedGameIsTheSavedOneByteForByte) {
    buildTwoLevels();
    // A level that the game enters only after the save: its module is loaded before, as the modules
    // of a game are when it saves twice, so that both saves hold the same modules.
    const std::string shed = addLevel("levelShed");
    timers.set("lamp", 500);
    music.request("music\\sea.ogg");
    game.Update();
    ASSERT_TRUE(save("first.sav"));
    const std::string first = fileBytes(path("first.sav"));
    // The yard has no background and no mask: counted texts of one byte, the NUL.
    EXPECT_NE(first.find(counted(yard) + counted("") + counted("")), std::string::npos);
    EXPECT_FALSE(fs::exists(path("first.sav.new")));

    // Everything changes: the variables, the levels, the objects.
    scripts.exec(street, "score = 50");
    scripts.exec(yard, "score = 60");
    request(street);
    game.currentLevel()->AddEntryPoint("hatch", 1, 1);
    // The party as saved: P primary, Q following; then the link name pairs (P: none and Q; Q: P and
    // none; R: none and none) follow the hero records.
    EXPECT_EQ(parties(), "P>Q R *P");
    EXPECT_EQ(first.substr(primaryNameOffset(), 20), "P" + std::string(19, '\0'));
    EXPECT_NE(first.find(word(0) + counted("Q") + counted("P") + word(0) + word(0) + word(0)),
              std::string::npos);
    request(shed);
    scripts.exec(shed, "score = 7");
    heroes.unlink("P");
    heroes.makePrimary("R");
    heroes.place("R", 10, 10);
    music.request("music\\storm.ogg");

    request("$" + path("first.sav"));
    ASSERT_EQ(game.levelCount(), 2);
    ASSERT_NE(game.currentLevel(), nullptr);
    EXPECT_STREQ(game.currentLevel()->name(), yard.c_str());
    EXPECT_STREQ(game.currentLevelName(), yard.c_str());
    EXPECT_EQ(calls(yard), "['OnLoad']") << "reloaded, then \"OnLoad\" in place of \"Start\"";
    EXPECT_EQ(score(street), "5");
    EXPECT_EQ(score(yard), "6");
    EXPECT_EQ(score(shed), "0") << "reloaded with the others";
    const Level* restored = game.FindLevel(street.c_str());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->objectCount(), 4);
    EXPECT_EQ(restored->animationCount(), 3) << "the two talk objects and the flag";
    EXPECT_EQ(restored->entryPointCount(), 1);
    EXPECT_EQ(restored->fixedScroll(), 40);
    EXPECT_EQ(restored->perspective()[2], -3.0f);
    EXPECT_EQ(restored->object(3)->Kind(), ObjectKind::PassiveZone);
    EXPECT_NE(restored->module(), nullptr) << "its module is imported again";
    EXPECT_EQ(parties(), "P>Q R *P");
    ASSERT_NE(heroes.find("P"), nullptr);
    EXPECT_EQ(heroes.find("P")->x(), 100);
    EXPECT_STREQ(heroes.find("P")->levelName(), yard.c_str());
    EXPECT_STREQ(heroes.find("R")->levelName(), "");
    EXPECT_EQ(timers.timers().count("lamp"), 1u) << "a load leaves the timers alone";
    EXPECT_EQ(music.calls, (std::vector<std::string>{"reset", "restore music\\sea.ogg"}));

    ASSERT_TRUE(save("second.sav"));
    EXPECT_EQ(firstDifference(fileBytes(path("second.sav")), first), "")
        << "the loaded game saves as it was saved";
}

TEST_F(SavedGameTest, ADamagedFileIsRefusedAndTheGameGoesOnUnchanged) {
    buildTwoLevels();
    ASSERT_TRUE(save("good.sav"));
    const std::string good = fileBytes(path("good.sav"));
    // The street's second object, the lamp, begins with its kind code and its counted name; its object
    // count follows the fixed scroll (40) and precedes the first object's code (0) and empty name.
    const size_t lamp = good.find(word(1) + counted("lamp"));
    ASSERT_NE(lamp, std::string::npos);
    const size_t objectCount = good.find(word(40) + word(4) + word(0) + counted("")) + 4;
    ASSERT_NE(objectCount, std::string::npos + 4);
    const size_t heroCount = primaryNameOffset() + 20;
    // The name of the current level lies before the music track.
    const size_t currentName = good.size() - counted(music.track).size() - SavedGame::kLevelNameBytes;

    const struct {
        const char* what;
        std::function<std::string()> bytes; // null: no file at all
        const char* reason;
    } cases[] = {
        {"no file", nullptr, std::strerror(ENOENT)},
        {"empty", [] { return std::string(); }, "ends inside the thumbnail"},
        {"cut in the thumbnail", [&] { return good.substr(0, 1000); }, "ends inside the thumbnail"},
        {"cut in the levels", [&] { return good.substr(0, lamp + 6); },
         "level 1: its scene object 2 ends early"},
        {"cut before the music", [&] { return good.substr(0, good.size() - 3); }, "the file ends early"},
        {"unknown kind code", [&] { return good.substr(0, lamp) + word(4) + good.substr(lamp + 4); },
         "level 1: its scene object 2 has the unknown kind code 4"},
        {"negative count",
         [&] { return good.substr(0, objectCount) + word(-1) + good.substr(objectCount + 4); },
         "level 1: it holds -1 scene objects"},
        {"bytes left over", [&] { return good + "x"; }, "bytes are left over"},
        {"too many heroes", [&] { return good.substr(0, heroCount) + word(21) + good.substr(heroCount + 4); },
         "it holds 21 heroes (at most 20)"},
        {"no such current level",
         [&] {
             std::string bytes = good;
             bytes[currentName] = 'X';
             return bytes;
         },
         "is none of its levels"},
    };
    Level* current = game.currentLevel();
    const std::string yardCalls = calls(yard);
    for (const auto& c : cases) {
        const std::string file = path(std::string(c.what) + ".sav");
        if (c.bytes)
            writeBytes(file, c.bytes());
        testing::internal::CaptureStderr();
        request("$" + file);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("was not loaded"), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(game.currentLevel(), current) << c.what;
        EXPECT_EQ(game.levelCount(), 2) << c.what;
        EXPECT_EQ(score(street), "5") << c.what;
        EXPECT_EQ(calls(yard), yardCalls) << c.what << ": no script runs";
        EXPECT_EQ(game.pendingRequest()[0], '\0') << c.what;
        EXPECT_TRUE(music.calls.empty()) << c.what << ": the music plays on";
    }
    // A folder is no saved game either.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(savedGames.loadGame(folder.path().c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("it is a folder"), std::string::npos);
    EXPECT_EQ(game.currentLevel(), current);
}

TEST_F(SavedGameTest, APrimaryNameThatMatchesNoHeroLeavesNoPrimaryHero) {
    buildTwoLevels();
    ASSERT_TRUE(save("slot.sav"));
    std::string bytes = fileBytes(path("slot.sav"));
    const size_t primary = primaryNameOffset();
    ASSERT_EQ(bytes.substr(primary, 2), std::string("P\0", 2));
    bytes[primary] = 'Z';
    writeBytes(path("nobody.sav"), bytes);

    request("$" + path("nobody.sav"));
    EXPECT_EQ(parties(), "P>Q R *") << "the party is kept, with no primary hero";
    // Saved without a primary hero, the name is empty: 20 zero bytes.
    ASSERT_TRUE(save("again.sav"));
    EXPECT_EQ(fileBytes(path("again.sav")).substr(primary, 20), std::string(20, '\0'));
}

TEST_F(SavedGameTest, AFailedSaveKeepsTheOldFile) {
    buildTwoLevels();
    ASSERT_TRUE(save("slot.sav"));
    const std::string before = fileBytes(path("slot.sav"));
    fs::create_directory(path("slot.sav.new")); // the temporary file cannot be made
    scripts.exec(street, "score = 99");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(save("slot.sav"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the game could not be saved to"), std::string::npos) << said;
    EXPECT_EQ(fileBytes(path("slot.sav")), before);
}

TEST_F(SavedGameTest, TheMenuIsSavedWithTheGameAndMadeAnewWhenTheFileHasNone) {
    scripts.loadModule("Menu", "inits = []\n"
                               "def Init(): inits.append(1)\n");
    buildTwoLevels();
    ASSERT_TRUE(save("before-menu.sav"));
    request("*");
    ASSERT_NE(game.menuLevel(), nullptr);
    ASSERT_TRUE(save("in-menu.sav"));

    // Saved from the menu: the game resumes in the level under the menu, with "OnLoad".
    request("$" + path("in-menu.sav"));
    ASSERT_NE(game.currentLevel(), nullptr);
    EXPECT_STREQ(game.currentLevel()->name(), yard.c_str());
    EXPECT_EQ(calls(yard), "['OnLoad']");
    EXPECT_NE(game.menuLevel(), nullptr) << "the file holds the menu";

    // Saved before the menu was ever opened: there is no menu until it is opened, and then it is made
    // anew, with its "Init".
    request("$" + path("before-menu.sav"));
    EXPECT_EQ(game.menuLevel(), nullptr);
    EXPECT_EQ(scripts.repr("Menu", "len(inits)"), "1");
    request("*");
    ASSERT_NE(game.menuLevel(), nullptr);
    EXPECT_EQ(scripts.repr("Menu", "len(inits)"), "2");
}

} // namespace
} // namespace qm::test
