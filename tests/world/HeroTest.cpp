#include "world/Hero.h"

#include "media/ArchiveFixtures.h"
#include "media/SceneFixtures.h"
#include "world/HeroFixtures.h"
#include "world/WalkMask.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// The walk animations of "ada", and a standing "mark" part that places itself.
std::vector<TreeFile> heroFiles() {
    std::vector<TreeFile> files = HeroAnimationFiles("ada");
    files.push_back({"mark/stop.mult", AnimationFile({{Block("mark", 30, 10, kBlue, 5.0f, 9.0f)}})});
    return files;
}

// Open ground of one grey level, 200 x 40 pixels.
void openGround(WalkMask& mask, uint8_t grey) {
    mask.setPixels(200, 40, std::vector<uint8_t>(200 * 40, grey), 50, 10,
                   std::vector<uint8_t>(50 * 10, grey));
}

class HeroTest : public testing::Test {
protected:
    SceneGame game{heroFiles()};
    WalkMask mask;
};

struct WalkCase {
    const char* what;
    int32_t direction;
    uint8_t grey;
    float focus; // 0: no perspective, full size
    int32_t speed;
    std::vector<int32_t> times;
    std::vector<int32_t> indices; // the path index after each frame
};

TEST_F(HeroTest, AFrameMovesByItsStepLengthAtTheAnimationsRate) {
    for (const WalkCase& c : {
             // 100 ms a frame; 6 points a frame, from index 99.
             WalkCase{"straight, full size", 4, 0, 0.0f, 100, {100, 150, 200, 300}, {93, 93, 87, 81}},
             // 6 / 1.4 = 4.29 points a frame: the fractions add up to a fifth point at the fourth frame.
             WalkCase{"diagonal", 3, 0, 0.0f, 100, {100, 200, 300, 400}, {95, 91, 87, 82}},
             // Weight 100 at one depth unit each: scale 100 x 1 / (100 + 100) = 0.5.
             WalkCase{"half size far away", 4, 155, 100.0f, 100, {100, 200, 300}, {96, 93, 90}},
             // 200 percent: 50 ms a frame.
             WalkCase{"double speed", 4, 0, 0.0f, 200, {100, 150, 200}, {93, 87, 81}},
         }) {
        openGround(mask, c.grey);
        if (c.focus > 0.0f)
            mask.setPerspective(c.focus, 1.0f, 1.0f);
        else
            mask.setPerspective(0.0f, 0.0f, 0.0f); // a level without SetFocus
        Hero hero("Ada", "ada", 10, kTenFps);
        GiveStraightPath(hero, 100, c.direction);
        std::vector<int32_t> indices;
        for (int32_t now : c.times) {
            EXPECT_NE(hero.walk(HeroStepContext{mask, now, c.speed}).event, WalkEvent::Arrived) << c.what;
            indices.push_back(hero.pathIndex());
        }
        EXPECT_EQ(indices, c.indices) << c.what;
        // The hero stands on its point, shows the walk frame, and takes the scale and depth there.
        const PathPoint at = hero.path().points[size_t(hero.pathIndex())];
        EXPECT_EQ(hero.x(), at.x) << c.what;
        EXPECT_EQ(hero.y(), at.y) << c.what;
        EXPECT_EQ(std::string(hero.spriteName()), "ada\\walk" + std::to_string(c.direction) + ".mult")
            << c.what;
        EXPECT_FLOAT_EQ(hero.scale(), c.focus > 0.0f ? 0.5f : 1.0f) << c.what;
        EXPECT_EQ(hero.z(), c.focus > 0.0f ? 100 : 0) << c.what;
    }
}

TEST_F(HeroTest, AFollowerStartsOnceItsLeaderHasWalked200PointsAhead) {
    openGround(mask, 0);
    Hero leader("Ada", "ada", 10, kTenFps);
    Hero follower("Pip", "ada", 10, kTenFps);
    follower.setLeader(&leader);
    leader.setFollower(&follower);
    GiveStraightPath(leader, 300, 4);
    GiveStraightPath(follower, 300, 4);
    int32_t startedAt = -1;
    for (int32_t frame = 1; frame < 60 && startedAt < 0; ++frame) {
        leader.walk(HeroStepContext{mask, frame * 100, 100});
        follower.walk(HeroStepContext{mask, frame * 100, 100});
        if (follower.pathIndex() > 0)
            startedAt = leader.pathIndex();
    }
    // The follower waits while 200 >= 300 - the leader's index: the leader is at 299 - 6n.
    EXPECT_EQ(startedAt, 95);
}

TEST_F(HeroTest, AWalkEndsStandingOnItsLastPointWhenItFacesThere) {
    openGround(mask, 0);
    for (bool face : {true, false}) {
        Hero hero("Ada", "ada", 10, kTenFps);
        GiveStraightPath(hero, 10, 4);
        hero.setFaceAtEnd(face);
        WalkEvent event = WalkEvent::None;
        for (int32_t now = 100; event != WalkEvent::Arrived && now < 1000; now += 100)
            event = hero.walk(HeroStepContext{mask, now, 100}).event;
        ASSERT_EQ(event, WalkEvent::Arrived);
        EXPECT_FALSE(hero.isWalking());
        EXPECT_EQ(hero.x(), face ? 19 : 16) << face; // the end, or where the last step left it
        EXPECT_STREQ(hero.spriteName(), face ? "ada\\stop.mult" : "ada\\walk4.mult");
    }
}

TEST_F(HeroTest, AWalkWithoutItsAnimationEndsAtOnce) {
    openGround(mask, 0);
    Hero hero("Bob", "bob", 10, kTenFps);
    GiveStraightPath(hero, 40, 4);
    hero.setFaceAtEnd(true);
    EXPECT_EQ(hero.walk(HeroStepContext{mask, 100, 100}).event, WalkEvent::Arrived);
    EXPECT_EQ(hero.x(), 49);
}

TEST_F(HeroTest, FootstepCuesFireOnTheirFrames) {
    openGround(mask, 0);
    Hero hero("Ada", "ada", 10, kTenFps);
    const int32_t cues[] = {2, 7, 4, 3, 9}; // frame 2: sound 7, frame 4: sound 3; the odd 9 is ignored
    hero.setCues(4, cues, 5);
    EXPECT_EQ(hero.cueCount(4), 2);
    GiveStraightPath(hero, 100, 4);
    std::vector<int32_t> footsteps;
    for (int32_t now = 100; now <= 600; now += 100)
        footsteps.push_back(hero.walk(HeroStepContext{mask, now, 100}).footstep);
    EXPECT_EQ(footsteps, (std::vector<int32_t>{-1, 7, -1, 3, -1, 7}));
}

TEST_F(HeroTest, ThePictureStandsOnTheFeetAtTheHerosScale) {
    openGround(mask, 0);
    Hero hero("Ada", "ada", 10, kTenFps);
    hero.moveTo(100, 30, 0.5f, mask);
    hero.Refresh();
    // 20 x 40 at half size: 10 x 20, its bottom centre on the feet.
    EXPECT_EQ(hero.rect(), (Rect{95, 10, 105, 30}));
    EXPECT_TRUE(hero.hasFrame());

    // A part with two different placement values is placed like any sprite, at full size.
    Hero marked("Mark", "mark", 10, kTenFps);
    marked.moveTo(100, 30, 0.5f, mask);
    marked.Refresh();
    VisibleObject sprite("mark", 0, 1, true);
    sprite.SetSprite("mark\\stop.mult", 1, 0);
    sprite.Refresh();
    EXPECT_FLOAT_EQ(marked.scale(), 1.0f);
    EXPECT_EQ(marked.rect(), sprite.rect());
}

// --- The saved record ---

std::vector<uint8_t> saved(Hero& hero) {
    return WrittenBytes([&hero](std::FILE* file) { return hero.Save(file); });
}

bool loaded(Hero& hero, const std::vector<uint8_t>& bytes) {
    return ReadBytes(bytes, [&hero](std::FILE* file) { return hero.Load(file); });
}

TEST_F(HeroTest, TheSavedRecordIsByteExactAndReadsBack) {
    Hero hero("Ada", "ada", 12, {10, 20, 30, 40, 50, 0, -5, 1000});
    const int32_t cues[] = {1, 2, 3, 4};
    hero.setCues(6, cues, 4);
    hero.setLevelName("harbour");
    hero.moveTo(300, 410, 1.0f, mask); // standing, at depth 0 on no mask

    Bytes expected;
    const auto counted = [&expected](const std::string& text) {
        expected.u32(int64_t(text.size()) + 1).text(text).zeros(1);
    };
    counted("Ada");
    expected.u32(0).u32(0).u32(0).u32(0); // rectangle
    expected.u32(0).u32(0);               // z, cursor kind
    expected.text(std::string("\x01\x00", 2));
    counted("ada\\stop.mult");
    expected.u32(1).u32(0).u32(0x3F800000); // frame, part, scale
    expected.u32(12);
    counted("ada\\stop.mult");
    for (int d = 0; d < 8; ++d)
        counted("ada\\walk" + std::to_string(d) + ".mult");
    for (int32_t time : {100, 50, 33, 25, 20, 1000, 1000, 1})
        expected.u32(time);
    counted("harbour");
    expected.u32(300).u32(410);
    for (int32_t count : {0, 0, 0, 0, 0, 0, 2, 0})
        expected.u32(count);
    for (int d = 0; d < 8; ++d)
        for (int i = 0; i < 10; ++i)
            expected.u32(d == 6 && i < 4 ? i + 1 : 0);
    EXPECT_EQ(saved(hero), expected.vec());

    Hero back;
    ASSERT_TRUE(loaded(back, expected.vec()));
    EXPECT_STREQ(back.name(), "Ada");
    EXPECT_EQ(back.radius(), 12);
    EXPECT_EQ(back.frameTime(7), 1);
    EXPECT_STREQ(back.levelName(), "harbour");
    EXPECT_EQ(back.cue(6, 3), 4);
    EXPECT_EQ(saved(back), expected.vec());

    // Five pairs fit a direction, and a position lies within 2^24 pixels: anything else is a damaged
    // record.
    const size_t cueCounts = expected.vec().size() - 8 * 10 * 4 - 8 * 4;
    std::vector<uint8_t> damaged = expected.vec();
    damaged[cueCounts + 6 * 4] = 6;
    Hero refused;
    EXPECT_FALSE(loaded(refused, damaged));
    EXPECT_EQ(refused.cueCount(6), 0);
    damaged = expected.vec();
    damaged[cueCounts - 8 + 3] = 0x40; // x = 0x4000012C
    EXPECT_FALSE(loaded(refused, damaged));
    EXPECT_EQ(refused.x(), -1);
}

} // namespace
} // namespace qm::test
