/*
 * Tests the heroes' list inside a live game: parties formed by link, unlink and primary, a primary
 * hero on another level asking for a level change, footstep sounds, heroes stepping aside,
 * followers trailing their leaders, stop and reload, follower depth, entry points, and the saved
 * heroes' record. Each test gets its own Game behind the global pointer, with the list attached, a
 * one-line level script loaded, and an entry point and an open-ground mask built from in-memory
 * files. Walking is driven one frame at a time: FrameTicks is raised by 100 and updateAll is
 * called.
 */
#include "world/HeroList.h"

#include "app/Game.h"
#include "app/Level.h"
#include "app/Runtime.h"
#include "media/SceneFixtures.h"
#include "platform/FrameClock.h"
#include "script/ScriptTestHost.h"
#include "support/RecordingSound.h"
#include "world/AnimationStage.h"
#include "world/Hero.h"
#include "world/HeroFixtures.h"
#include "world/SavedHeroes.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

std::vector<TreeFile> fieldFiles() {
    std::vector<TreeFile> files = HeroAnimationFiles("ada");
    // The mask and its quarter-size copy are appended after the animations, so the scene's files
    // hold both.
    for (TreeFile& mask : OpenGroundMask("MASK", "field.tif", 800, 100))
        files.push_back(mask);
    return files;
}

// A game on the test host's scripts and a headless display, in a level whose walk mask is 800 x 100
// pixels of open ground, with the runtime's own heroes' list.
class HeroListTest : public testing::Test {
protected:
    HeroListTest() {
        // Order matters here. The global game and the attached list come first. The level is then
        // requested, and Update runs before currentLevel is used to add the entry point and the
        // mask.
        g_game = &game;
        game.attachHeroes(&heroes);
        // A unique module name keeps this level's script apart from modules that earlier tests
        // loaded on the shared script host.
        const std::string level = UniqueModuleName("field");
        scripts.loadModule(level, "def Start(): pass\n");
        game.RequestLevel(level.c_str(), "");
        game.Update();
        game.currentLevel()->AddEntryPoint("door", 400, 50);
        game.currentLevel()->SetMask("MASK\\field.tif");
    }
    ~HeroListTest() override {
        // Undoes in reverse what the fixture set up. It also points the shared script host back at
        // its own game, so later tests do not reach this fixture's objects after they are
        // destroyed.
        heroes.discardAll();
        g_sound = nullptr;
        g_game = nullptr;
        scripts.host().attachGame(&scripts.game());
        AnimationStage::Set(nullptr);
    }
    // Any script error raised during the test fails it here, after the body has run but before the
    // fixture is destroyed.
    void TearDown() override { EXPECT_TRUE(scripts.takeErrors().empty()); }

    Hero& addHero(const std::string& name) {
        std::string error;
        // Every hero uses the "ada" animations with radius 8 and ten frames a second in each
        // direction. If the add fails, the list's error text is printed.
        Hero* hero = heroes.add(std::make_unique<Hero>(name.c_str(), "ada", 8, kTenFps), error);
        EXPECT_NE(hero, nullptr) << error;
        return *hero;
    }
    Hero& placeHero(const std::string& name, int32_t x, int32_t y) {
        Hero& hero = addHero(name);
        heroes.place(name.c_str(), x, y);
        return hero;
    }
    // Frames of 100 ms (one walk frame each) until nobody walks, at most `limit`.
    void walkUntilStill(int limit = 400) {
        // The limit ends the loop if some hero never stops. With kTenFps, each 100 ms step is one
        // walk frame.
        for (int i = 0; i < limit && heroes.anyWalking(); ++i) {
            FrameTicks += 100;
            heroes.updateAll();
        }
    }
    // Every party as "A>B>C", in hero-list order of their heads, then "*" and the primary hero.
    std::string parties() const {
        std::ostringstream out;
        for (int32_t i = 0; i < heroes.count(); ++i) {
            const Hero* hero = heroes.hero(i);
            // Heroes with a leader are skipped, so each party is printed once, starting from its
            // head.
            if (hero->leader())
                continue;
            out << (out.tellp() > 0 ? " " : "") << hero->name();
            for (const Hero* next = hero->follower(); next; next = next->follower()) {
                // The back link is checked at each step, so a follower whose leader does not point
                // back to it fails the test.
                EXPECT_EQ(next->leader()->follower(), next) << "the links of " << next->name() << " disagree";
                out << ">" << next->name();
            }
        }
        // With no primary hero the text ends in a bare "*", as in "A B C *".
        out << " *" << (heroes.primary() ? heroes.primary()->name() : "");
        return out.str();
    }

    ScriptTestHost& scripts = ScriptTestHost::Get();
    // Declared before game and heroes, so the files and the scene are built first and destroyed
    // last.
    SceneGame resources{fieldFiles()};
    SceneDisplay scene;
    Game game;
    HeroList heroes;
};

struct PartyCase {
    const char* what;
    std::vector<std::string> steps; // "link A B", "unlink A", "primary A"
    std::string parties;
};

TEST_F(HeroListTest, PartiesFollowTheLinkUnlinkAndPrimaryRules) {
    for (const PartyCase& c : {
             PartyCase{"link puts the follower right behind the leader", {"link A B", "link A C"}, "A>C>B *"},
             PartyCase{
                 "heroes in one chain are not linked again", {"link A B", "link B A", "link A A"}, "A>B C *"},
             PartyCase{
                 "unknown names do nothing", {"link A X", "link X A", "unlink X", "primary X"}, "A B C *"},
             PartyCase{"primary makes the hero the head", {"link A B", "link B C", "primary C"}, "C>A>B *C"},
             PartyCase{"primary in the middle", {"link A B", "link B C", "primary B"}, "B>C>A *B"},
             PartyCase{"unlinking the primary head hands the party on",
                       {"link A B", "link B C", "primary A", "unlink A"},
                       "A B>C *B"},
             PartyCase{"unlinking in the middle joins the neighbours",
                       {"link A B", "link B C", "unlink B"},
                       "A>C B *"},
             PartyCase{"unlinking the head of another party keeps the primary hero",
                       {"link A B", "primary C", "unlink A"},
                       "A B C *C"},
             PartyCase{"a hero linked elsewhere leaves its old party", {"link A B", "link C B"}, "A C>B *"},
         }) {
        // Each case starts from three unlinked heroes, A, B and C, with no primary hero.
        heroes.discardAll();
        for (const char* name : {"A", "B", "C"})
            addHero(name);
        for (const std::string& step : c.steps) {
            std::istringstream words(step);
            std::string verb, first, second;
            // For unlink and primary the second word stays empty. Any verb other than link and
            // unlink is taken as primary.
            words >> verb >> first >> second;
            if (verb == "link")
                heroes.link(first.c_str(), second.c_str());
            else if (verb == "unlink")
                heroes.unlink(first.c_str());
            else
                heroes.makePrimary(first.c_str());
        }
        // Example: for "link A B" then "link A C", C goes right behind A and pushes B back, so the
        // party prints as A>C>B, followed by a bare "*".
        EXPECT_EQ(parties(), c.parties) << c.what;
    }
}

TEST_F(HeroListTest, APrimaryHeroOnAnotherLevelTakesTheGameThere) {
    placeHero("Ada", 100, 50);
    Hero& pip = addHero("Pip");
    pip.setLevelName("cellar");
    heroes.makePrimary("Ada");
    // Ada stands on the current level, so making her primary asks for no level.
    EXPECT_STREQ(game.pendingRequest(), "") << "Ada stands on the current level";
    heroes.makePrimary("Pip");
    EXPECT_STREQ(game.pendingRequest(), "cellar");
    // The level change is only requested, with entry "!". The entry-point test shows that "!"
    // keeps the heroes where they stood.
    EXPECT_STREQ(game.pendingEntry(), "!");
    EXPECT_EQ(heroes.primary(), &pip);
}

TEST_F(HeroListTest, FootstepsPlayTheSoundsOfTheCurrentSet) {
    RecordingSound sound;
    g_sound = &sound;
    ASSERT_TRUE(game.SetFootstepSounds({{"step\\a.wav", "step\\b.wav"}, {"wood\\a.wav", ""}}));
    Hero& ada = addHero("Ada");
    const int32_t cues[] = {2, 0, 4, 1}; // frame 2: sound 0, frame 4: sound 1
    // The cues go to direction 4 as a count of values, and the straight path below runs in
    // direction 4, so these cues apply.
    ada.setCues(4, cues, 4);
    GiveStraightPath(ada, 200, 4);
    FrameTicks = 0;
    const auto walkFrames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            FrameTicks += 100;
            heroes.updateAll();
        }
    };
    // Each block of four frames crosses frames 2 and 4 once. Set 1 plays only its first sound
    // because its second name is empty. Set 0 plays both. The unknown set 7 plays nothing. That
    // gives three plays in all.
    game.SelectFootstepSet(1);
    walkFrames(4); // wood: frame 2 plays, frame 4's name is empty
    game.SelectFootstepSet(0);
    walkFrames(4);
    game.SelectFootstepSet(7); // no such set
    walkFrames(4);
    EXPECT_EQ(sound.log, (std::vector<std::string>{"play wood\\a.wav once", "play step\\a.wav once",
                                                   "play step\\b.wav once"}));
}

TEST_F(HeroListTest, ATargetOnAnotherHeroMakesThatHeroStepAsideFirst) {
    Hero& ada = placeHero("Ada", 100, 50);
    Hero& pip = placeHero("Pip", 300, 50);
    // Ada's target lies on Pip, so the request returns false and Ada does not start. Pip walks off
    // instead, with Ada recorded as the hero waiting on it.
    EXPECT_FALSE(heroes.walkRequest("Ada", 300, 50, true));
    EXPECT_FALSE(ada.isWalking());
    ASSERT_TRUE(pip.isWalking());
    EXPECT_STREQ(pip.pendingName(), "Ada");

    bool adaWaitedForPip = true;
    for (int i = 0; i < 400 && heroes.anyWalking(); ++i) {
        FrameTicks += 100;
        heroes.updateAll();
        // Becomes false on any frame where both walk at once. Staying true shows that Ada starts
        // only after Pip has stopped.
        adaWaitedForPip = adaWaitedForPip && !(ada.isWalking() && pip.isWalking());
    }
    EXPECT_TRUE(adaWaitedForPip);
    // Pip went 16 pixels (twice its radius) away, clear of the target; Ada stands next to it.
    EXPECT_EQ(pip.x(), 312);
    EXPECT_EQ(ada.x(), 296);
    EXPECT_EQ(ada.y(), 48);
}

TEST_F(HeroListTest, AFollowerTrailsItsLeaderAndStopsShortByTheLeadersShortfall) {
    Hero& ada = placeHero("Ada", 300, 50);
    Hero& pip = placeHero("Pip", 20, 50);
    // Ada leads and Pip follows. With Ada primary, a walk request with no name moves the whole
    // party.
    heroes.link("Ada", "Pip");
    heroes.makePrimary("Ada");

    // A long walk: Pip goes to the point 200 points before Ada's end.
    ASSERT_TRUE(heroes.walkRequest(nullptr, 750, 50, true));
    ASSERT_GT(ada.pathLength(), 200);
    ASSERT_TRUE(pip.isWalking());
    const PathPoint behind = ada.path().points[200];
    // A path's index 0 is its end. So Pip's end lies 4 pixels left of Ada's point 200, which is
    // 200 points before her end.
    EXPECT_EQ(pip.path().points[0], (PathPoint{behind.x - 4, behind.y}));
    walkUntilStill();
    // After the walk the follower still trails its leader along +x.
    EXPECT_LT(pip.x(), ada.x());

    // A walk shorter than 200 points: Pip heads for where Ada started, short by the difference.
    heroes.place("Ada", 300, 50);
    heroes.place("Pip", 20, 50);
    ASSERT_TRUE(heroes.walkRequest(nullptr, 420, 50, true));
    // Example: if Ada's start were (300, 50) and her path 121 points long, the shortfall would be
    // 79. Pip's end would then be (4 x 74 - 79, 4 x 12) = (217, 48).
    const int32_t shortfall = 200 - ada.pathLength();
    ASSERT_GT(shortfall, 0);
    // The last point is Ada's start, because paths are stored from the end back.
    const PathPoint start = ada.path().points[size_t(ada.pathLength() - 1)];
    ASSERT_TRUE(pip.isWalking());
    EXPECT_EQ(pip.path().points[0], (PathPoint{4 * (start.x / 4 - 1) - shortfall, 4 * (start.y / 4)}));
    EXPECT_TRUE(pip.faceAtEnd());
}

TEST_F(HeroListTest, StopHeroAndReloadBaseActOnTheHeroesOfTheCurrentLevel) {
    Hero& ada = placeHero("Ada", 100, 50);
    Hero& pip = placeHero("Pip", 300, 50);
    ASSERT_TRUE(heroes.walkRequest("Ada", 500, 50, true));
    ASSERT_TRUE(heroes.walkRequest("Pip", 700, 50, true));
    pip.setLevelName("cellar");
    // An empty name stops only the heroes on the current level. Pip, moved to "cellar", keeps
    // walking.
    heroes.stop("");
    EXPECT_FALSE(ada.isWalking());
    EXPECT_TRUE(pip.isWalking()) << "Pip is on another level";

    // A rate of 20 gives 50 ms a frame. The 0 given for direction 7 comes out as 1000 ms, as the
    // checks below show.
    heroes.reloadBase("Ada", "bob", 5, {20, 20, 20, 20, 20, 20, 20, 0});
    EXPECT_STREQ(ada.stopName(), "bob\\stop.mult");
    EXPECT_STREQ(ada.walkName(7), "bob\\walk7.mult");
    EXPECT_EQ(ada.frameTime(0), 50);
    EXPECT_EQ(ada.frameTime(7), 1000);
    EXPECT_EQ(ada.radius(), 5);
    // Because Ada is on the current level, the reload also sets her standing picture again.
    EXPECT_STREQ(ada.spriteName(), "bob\\stop.mult") << "a hero on the current level stands anew";
    heroes.reloadBase("Pip", "bob", 5, kTenFps);
    // Reloading a hero that is on another level leaves its walk running.
    EXPECT_TRUE(pip.isWalking());
}

TEST_F(HeroListTest, ThePrimaryHerosFollowerIsNeverDrawnAtItsDepth) {
    Hero& ada = placeHero("Ada", 100, 50);
    Hero& pip = placeHero("Pip", 140, 50);
    heroes.link("Ada", "Pip");
    heroes.makePrimary("Ada");
    // Linking alone leaves both heroes at the same depth.
    ASSERT_EQ(ada.z(), pip.z());
    heroes.separatePrimaryFollower();
    EXPECT_EQ(pip.z(), ada.z() + 1);
    // A second call leaves the follower one depth above the primary hero instead of raising it
    // again.
    heroes.separatePrimaryFollower();
    EXPECT_EQ(pip.z(), ada.z() + 1);
}

struct EntryCase {
    const char* what;
    std::string entry;
    bool atDoor; // Ada and Pip stand at the entry point "door" (400, 50), else where they stood
    bool partyShown;
    bool bobCleared;
};

TEST_F(HeroListTest, ThePartyEntersAtAnEntryPoint) {
    for (const EntryCase& c : {
             EntryCase{"an entry point", "door", true, true, true},
             EntryCase{"the places kept", "!", false, true, true},
             EntryCase{"a line feed changes nothing", "\nsaved", false, true, false},
             EntryCase{"no such entry point", "nowhere", false, false, false},
         }) {
        // Each case rebuilds Ada and Pip as the primary party and Bob as a lone hero outside it.
        heroes.discardAll();
        Hero& ada = placeHero("Ada", 100, 50);
        Hero& pip = placeHero("Pip", 140, 50);
        Hero& bob = placeHero("Bob", 200, 50);
        heroes.link("Ada", "Pip");
        heroes.makePrimary("Ada");
        // "door" moves the party to (400, 50). "!" keeps their places. A name starting with a line
        // feed moves no one and leaves Bob's sprite alone. An unknown entry hides the party.
        heroes.placeAtEntry(*game.currentLevel(), c.entry.c_str());
        EXPECT_EQ(ada.x(), c.atDoor ? 400 : 100) << c.what;
        EXPECT_EQ(pip.x(), c.atDoor ? 400 : 140) << c.what;
        for (const Hero* member : {&ada, &pip}) {
            EXPECT_EQ(member->y(), 50) << c.what;
            EXPECT_EQ(member->shown(), c.partyShown) << c.what;
        }
        // An empty sprite name is how a cleared sprite shows.
        EXPECT_EQ(bob.spriteName()[0] == '\0', c.bobCleared) << c.what;
    }
}

// A party still on its way when the level changes (a follower trailing the leader through the door)
// stands at the entry point: its path belongs to the level it left.
TEST_F(HeroListTest, APartyEnteringAtAnEntryPointStopsItsWalk) {
    Hero& ada = placeHero("Ada", 100, 50);
    Hero& pip = placeHero("Pip", 60, 50);
    heroes.link("Ada", "Pip");
    heroes.makePrimary("Ada");
    // A null name sends the primary hero, Ada, and her follower trails her.
    ASSERT_TRUE(heroes.walkRequest(nullptr, 700, 50, true));
    // One frame, so that Ada is mid-walk when the party enters at the door.
    FrameTicks += 100;
    heroes.updateAll();
    ASSERT_TRUE(ada.isWalking());
    heroes.placeAtEntry(*game.currentLevel(), "door");
    EXPECT_FALSE(ada.isWalking());
    EXPECT_FALSE(pip.isWalking());
    // A few more frames check that nothing starts the walk again.
    walkUntilStill(20);
    for (const Hero* member : {&ada, &pip}) {
        EXPECT_EQ(member->x(), 400) << member->name();
        EXPECT_STREQ(member->spriteName(), "ada\\stop.mult") << member->name();
    }
}

std::vector<uint8_t> savedHeroes(HeroList& heroes) {
    // The whole saved heroes' record, collected as bytes.
    return WrittenBytes([&heroes](std::FILE* file) { return heroes.saveHeroes(file); });
}

TEST_F(HeroListTest, TheHeroesOfASavedGameReadBackWithTheirPartiesAndThePrimaryHero) {
    placeHero("Ada", 100, 50);
    placeHero("Pip", 140, 50);
    placeHero("Bob", 200, 50);
    heroes.link("Ada", "Pip");
    heroes.makePrimary("Ada");
    // Heroes read back clear their sprites (the level they stand on shows them again): so do these,
    // so that what is read back saves to the same bytes.
    for (int32_t i = 0; i < heroes.count(); ++i)
        heroes.hero(i)->ClearSprite();
    const std::vector<uint8_t> bytes = savedHeroes(heroes);
    // The primary hero's name in 20 bytes, the count, ... and the links: Ada none and Pip, Pip Ada and
    // none, Bob none and none.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 20), std::string("Ada") + std::string(17, '\0'));
    // Each link is a name counted with its NUL, length 4 for "Pip" and "Ada", or a zero count for
    // none.
    const Bytes links = Bytes()
                            .u32(0)
                            .u32(4)
                            .text(std::string("Pip", 4))
                            .u32(4)
                            .text(std::string("Ada", 4))
                            .u32(0)
                            .u32(0)
                            .u32(0);
    // The links sit at the record's end, so they are compared from the end backwards.
    ASSERT_GT(bytes.size(), links.str().size());
    EXPECT_EQ(std::string(bytes.end() - ptrdiff_t(links.str().size()), bytes.end()), links.str());

    heroes.discardAll();
    EXPECT_EQ(heroes.count(), 0);
    const auto load = [this](std::FILE* file) {
        SavedHeroes saved;
        std::string error;
        // A refused read returns before restoreHeroes runs, so no hero is made from a bad record.
        if (!HeroList::ReadSaved(file, saved, error))
            return false;
        heroes.restoreHeroes(saved);
        return true;
    };
    ASSERT_TRUE(ReadBytes(bytes, load));
    EXPECT_EQ(parties(), "Ada>Pip Bob *Ada");
    // Pip keeps the position it had when saved.
    EXPECT_EQ(heroes.find("Pip")->x(), 140);
    // Heroes read back are shown, even though their sprites were cleared before the save.
    EXPECT_TRUE(heroes.find("Bob")->shown());
    // Saving again after the restore gives the same bytes, so the record round-trips.
    EXPECT_EQ(savedHeroes(heroes), bytes);

    // A part that ends early is refused before any hero is made.
    heroes.discardAll();
    // Dropping the last 6 bytes cuts into the trailing links, so the read must fail.
    EXPECT_FALSE(ReadBytes(std::vector<uint8_t>(bytes.begin(), bytes.end() - 6), load));
    EXPECT_EQ(heroes.count(), 0);
}

} // namespace
} // namespace qm::test
