#include "media/Display.h"
#include "media/SceneFixtures.h"
#include "world/ActiveZone.h"
#include "world/PassiveZone.h"
#include "world/StableObject.h"
#include "world/VisibleObject.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Block;
using test::kRed;

// A 400 x 300 background, so centre coordinates have their origin at background pixel (200, 150),
// and one animation whose frames are parts of various sizes and offsets.
class SceneGeometryTest : public testing::Test {
protected:
    SceneGeometryTest()
        : game({{"BACK/room.tif", test::BackgroundTiff(400, 300, test::BandPattern)},
                {"anim/parts.mult", test::AnimationFile({
                                        {Block("p", 40, 30, kRed, 100.0f, 50.0f)},  // 1
                                        {Block("p", 41, 31, kRed, 100.0f, 50.0f)},  // 2
                                        {Block("p", 40, 30, kRed, -100.5f, 0.25f)}, // 3
                                        {Block("p", 40, 30, kRed, 0.0f, 0.0f)},     // 4: no offsets
                                        {Block("p", 0, 0, kRed, 5.0f, 5.0f)},       // 5: no picture
                                        {Block("p", 9, 7, kRed, -3.7f, 2.2f)},      // 6
                                    })}}) {
        scene.display().SetBackground("BACK\\room.TIF");
    }

    test::SceneGame game;
    test::SceneDisplay scene;
};

TEST_F(SceneGeometryTest, BackgroundSpritesFollowTheirOffsetsInCentreCoordinates) {
    struct Case {
        int32_t frame;
        float scale;
        Rect expected;
    };
    // x = 200 + ox, y = 150 - oy; top = round(y - ceil(h s / 2)), left = round(x - floor(w s / 2)).
    const Case cases[] = {
        {1, 1.0f, {280, 85, 320, 115}},
        {2, 1.0f, {280, 84, 321, 115}},  // odd sizes: the extra pixel goes right and down
        {1, 0.5f, {290, 92, 310, 107}},  // h s / 2 = 7.5: ceil 8 above, round(15) rows
        {3, 1.0f, {80, 135, 120, 165}},  // 99.5 - 20 rounds up to 80; 149.75 - 15 to 135
        {6, 1.0f, {192, 144, 201, 151}}, // 196.3 - floor(4.5) rounds to 192; 147.8 - ceil(3.5) to 144
    };
    for (const Case& c : cases) {
        VisibleObject sprite("s", 0, 1, true);
        sprite.setScale(c.scale);
        sprite.SetSprite("anim\\parts.MULT", c.frame, 0);
        sprite.Refresh();
        EXPECT_EQ(sprite.rect(), c.expected) << "frame " << c.frame << " scale " << c.scale;
        EXPECT_TRUE(sprite.IsDrawn());
    }
}

TEST_F(SceneGeometryTest, APartWithoutOffsetsOrPictureLeavesTheRectangle) {
    VisibleObject sprite("s", 0, 1, true);
    sprite.SetSprite("anim\\parts.MULT", 1, 0);
    sprite.Refresh();
    const Rect before = sprite.rect();
    sprite.SetSprite("anim\\parts.MULT", 4, 0);
    sprite.Refresh();
    EXPECT_EQ(sprite.rect(), before) << "offsets of exactly 0.0 keep the rectangle";
    EXPECT_TRUE(sprite.IsDrawn());

    sprite.SetSprite("anim\\parts.MULT", 5, 0);
    sprite.Refresh();
    EXPECT_FALSE(sprite.hasFrame()) << "a part of width 0 shows nothing";
    EXPECT_FALSE(sprite.IsDrawn());

    sprite.SetSprite("BACK\\room.TIF", 1, 0); // not an animation: no part
    sprite.Refresh();
    EXPECT_FALSE(sprite.hasFrame());
    sprite.SetSprite("anim\\parts.MULT", 1, 0);
    sprite.Hide();
    sprite.Refresh();
    EXPECT_FALSE(sprite.IsDrawn());
}

TEST_F(SceneGeometryTest, APlacedSpriteIsCentredOnItsAnchor) {
    Display& display = scene.display();
    auto* sprite = new VisibleObject("placed", 0, 1, true);
    ASSERT_TRUE(display.addObject(sprite));
    sprite->SetSprite("anim\\parts.MULT", 2, 0); // 41 x 31
    // The anchor becomes background pixel (250, 60): centre coordinates (50, 90).
    display.DirectSetxy("placed", 250, 60);
    EXPECT_TRUE(sprite->placed());
    EXPECT_EQ(sprite->anchorX(), 250);
    EXPECT_EQ(sprite->anchorY(), 60);
    EXPECT_EQ(sprite->rect(), (Rect{230, 45, 271, 76}));
    sprite->Refresh();
    EXPECT_EQ(sprite->rect(), (Rect{230, 45, 271, 76})) << "a placed sprite ignores its offsets";

    // A new part is centred on the anchor at the sprite's scale.
    sprite->setScale(0.5f);
    sprite->SetSprite("anim\\parts.MULT", 1, 0);         // 40 x 30 -> 20 x 15
    EXPECT_EQ(sprite->rect(), (Rect{240, 53, 260, 68})); // floor(7.5) above, ceil(7.5) below

    display.DirectSetxy("placed", -1, 0);
    EXPECT_FALSE(sprite->placed());
    sprite->setScale(1.0f);
    sprite->Refresh();
    EXPECT_EQ(sprite->rect(), (Rect{280, 85, 320, 115})) << "back to the offsets";
}

TEST_F(SceneGeometryTest, ScreenSpritesStayOnTheScreenWhileTheViewScrolls) {
    Display& display = scene.display();
    StableObject tool("tool", 0, 2, true);
    tool.SetSprite("anim\\parts.MULT", 2, 0); // 41 x 31
    // Screen-centre (-300, 200) is screen pixel (100, 100).
    EXPECT_TRUE(tool.SetPosition(-300, 200));
    EXPECT_EQ(tool.rect(), (Rect{80, 84, 121, 115}));
    // Offsets (100, 50): screen (500, 250).
    tool.Refresh();
    EXPECT_EQ(tool.rect(), (Rect{480, 234, 521, 265}));

    display.setFixedScroll(37);
    scene.frame();
    EXPECT_EQ(display.scrollX(), 37);
    tool.Refresh();
    EXPECT_EQ(tool.rect(), (Rect{517, 234, 558, 265})) << "moved by the scroll offset";
    EXPECT_TRUE(tool.SetPosition(-300, 200));
    EXPECT_EQ(tool.rect(), (Rect{117, 84, 158, 115}));
    EXPECT_FALSE(tool.SetPosition(-1300, 200)) << "off the screen";
    EXPECT_FALSE(tool.HitTest(130, 100)) << "screen sprites are hit through the drawn pixels only";

    // A part of width 0 keeps its picture but is not on the screen.
    tool.SetSprite("anim\\parts.MULT", 5, 0);
    tool.Refresh();
    EXPECT_TRUE(tool.hasFrame());
    EXPECT_FALSE(tool.IsDrawn());

    StableObject empty("empty", 0, 2, true);
    EXPECT_FALSE(empty.SetPosition(0, 0)) << "no frame, no position";
}

TEST_F(SceneGeometryTest, RectanglesAreHitStrictlyInside) {
    VisibleObject sprite("s", 0, 1, true);
    sprite.SetSprite("anim\\parts.MULT", 1, 0);
    sprite.Refresh(); // (280, 85) - (320, 115)
    ActiveZone zone("z", Rect{280, 85, 320, 115}, 0, 1, true);
    struct Case {
        int32_t x, y;
        bool hit;
    };
    const Case cases[] = {{281, 86, true},  {319, 114, true},  {280, 100, false}, {320, 100, false},
                          {300, 85, false}, {300, 115, false}, {279, 100, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(sprite.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
        EXPECT_EQ(zone.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
    }
    zone.Hide();
    sprite.Hide();
    EXPECT_FALSE(zone.HitTest(300, 100)) << "a hidden zone is never hit";
    EXPECT_FALSE(sprite.HitTest(300, 100));
}

} // namespace
} // namespace qm
