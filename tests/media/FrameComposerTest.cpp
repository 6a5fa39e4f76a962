#include "media/FrameComposer.h"

#include "app/Runtime.h"
#include "media/Display.h"
#include "media/ImageResource.h"
#include "media/SceneFixtures.h"
#include "world/ActiveZone.h"
#include "world/Hero.h"
#include "world/VisibleObject.h"
#include "world/WalkMask.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Block;

constexpr const char* kSprites = "anim\\scene.MULT";
enum Frame : int32_t {
    kRedFrame = 1,
    kGreenFrame,
    kFaintFrame,
    kSolidFrame,
    kCursorFrame,
    kSmallFrame,
    kFramedFrame,
    kNarrowFrame,
    kWideFrame
};

// Frames of a scene: 40 x 30 blocks, an 8 x 8 cursor, 2 x 2 specks, a 5 x 10 strip and a 120 x 90
// block, on an 800 x 600 or a 1600 x 600 background of coloured bands.
class FrameComposerTest : public testing::Test {
protected:
    explicit FrameComposerTest(int32_t buffers = 1)
        : game({{"BACK/room.tif", test::BackgroundTiff(800, 600, test::BandPattern)},
                {"BACK/wide.tif", test::BackgroundTiff(1600, 600, test::BandPattern)},
                {"anim/scene.mult",
                 test::AnimationFile({{Block("red", 40, 30, test::kRed)},
                                      {Block("green", 40, 30, test::kGreen)},
                                      {Block("faint", 40, 30, test::kFaint)},
                                      {Block("solid", 40, 30, test::kSolid)},
                                      {Block("cursor", 8, 8, test::kWhite)},
                                      {Block("speck", 2, 2, test::kYellow)},
                                      {test::Framed("framed", 40, 30, test::kRed, test::kBlue)},
                                      {Block("narrow", 5, 10, test::kGreen)},
                                      {Block("wide", 120, 90, test::kYellow)}})}}),
          scene(buffers), display(scene.display()) {
        display.SetBackground("BACK\\room.TIF");
    }

    // A sprite of the display, placed with its centre on background pixel (x, y).
    VisibleObject* sprite(const char* name, int32_t frame, int32_t x, int32_t y, int32_t z) {
        auto* object = new VisibleObject(name, 0, z, true);
        EXPECT_TRUE(display.addObject(object));
        object->SetSprite(kSprites, frame, 0);
        display.DirectSetxy(name, x, y);
        return object;
    }

    void showCursor() { display.SetStable("Cursor", kSprites, kCursorFrame, 0); }

    // Redraws everything from scratch and checks that the picture does not change: what the frames
    // before left on the screen is exactly the scene.
    void expectScreenIsTheScene() {
        const std::vector<uint8_t> before = scene.screen().presentedRgb();
        display.requestFullRedraw();
        for (int32_t i = 0; i < display.bufferCount(); ++i)
            scene.frame(0);
        EXPECT_TRUE(before == scene.screen().presentedRgb()) << "the picture differs from a full redraw";
    }

    const FrameStats& last() { return display.composer().lastFrame(); }

    test::SceneGame game;
    test::SceneDisplay scene;
    Display& display;
};

TEST_F(FrameComposerTest, AFrameWhereNothingMovesUpdatesNothing) {
    sprite("box", kRedFrame, 100, 100, 5);
    scene.frame();
    EXPECT_TRUE(last().fullRedraw) << "the first frame is drawn whole";
    EXPECT_EQ(scene.shown(100, 100), 0xFF0000u);
    scene.frame();
    EXPECT_FALSE(last().fullRedraw);
    EXPECT_EQ(last().drawCommands, 0);
    EXPECT_EQ(last().presentedRects, 0);
    EXPECT_EQ(display.composer().dirtyList().count(), 0);
    EXPECT_FALSE(last().flipped);
}

TEST_F(FrameComposerTest, AOnePixelMoveRepaintsTheUnionWithoutOverlap) {
    VisibleObject* box = sprite("box", kRedFrame, 100, 100, 5);
    sprite("under", kGreenFrame, 110, 100, 8); // partly under the box: drawn again where it is dirty
    scene.frame();
    display.DirectSetxy("box", 101, 101);
    scene.frame();
    std::vector<Rect> pieces;
    for (const Rect& rect : display.composer().dirtyList())
        if (!rect.isEmpty())
            pieces.push_back(rect);
    int64_t area = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        area += int64_t(pieces[i].width()) * pieces[i].height();
        for (size_t j = i + 1; j < pieces.size(); ++j)
            EXPECT_FALSE(pieces[i].intersects(pieces[j]));
    }
    // Old (80, 85) - (120, 115) and new (81, 86) - (121, 116): 1200 + 1200 - 39 x 29.
    EXPECT_EQ(box->rect(), (Rect{81, 86, 121, 116}));
    EXPECT_EQ(area, 1200 + 1200 - 39 * 29);
    EXPECT_EQ(last().presentedRects, int32_t(pieces.size()));
    EXPECT_EQ(scene.shown(80, 86), scene.shown(80, 250)) << "the old corner shows the background again";
    expectScreenIsTheScene();
}

TEST_F(FrameComposerTest, ScrollingRightBy5Copies795ColumnsAndRepaintsAStrip) {
    display.SetBackground("BACK\\wide.TIF");
    display.setFixedScroll(0);
    sprite("box", kRedFrame, 300, 200, 5);
    scene.frame();
    const std::vector<uint8_t> before = scene.screen().presentedRgb();

    display.setFixedScroll(5);
    scene.frame();
    EXPECT_EQ(last().shift, 5);
    EXPECT_EQ(last().copiedColumns, 795);
    ASSERT_GE(display.composer().dirtyList().count(), 1);
    EXPECT_EQ(display.composer().dirtyList()[0], (Rect{800, 0, 805, 600}))
        << "the strip, in background pixels";
    EXPECT_EQ(last().drawCommands, 0) << "the box moved with the screen";
    EXPECT_TRUE(last().flipped) << "a shifted screen is presented whole";
    const std::vector<uint8_t> after = scene.screen().presentedRgb();
    bool moved = true;
    for (int32_t y = 0; y < 600 && moved; ++y)
        moved = std::equal(before.begin() + (y * 800 + 5) * 3, before.begin() + (y * 800 + 800) * 3,
                           after.begin() + y * 800 * 3);
    EXPECT_TRUE(moved) << "every row moved left by 5";
    expectScreenIsTheScene();

    display.setFixedScroll(0);
    scene.frame();
    EXPECT_EQ(last().shift, -5);
    EXPECT_EQ(display.composer().dirtyList()[0], (Rect{0, 0, 5, 600}));
    expectScreenIsTheScene();
}

TEST_F(FrameComposerTest, ThePointerPassesThroughNearlyTransparentPixels) {
    showCursor();
    sprite("back", kGreenFrame, 400, 300, 10);
    VisibleObject* front = sprite("front", kFaintFrame, 400, 300, 5);
    display.setMousePosition(405, 305);
    scene.frame();
    ASSERT_NE(display.hoveredObjectName(), nullptr);
    EXPECT_STREQ(display.hoveredObjectName(), "back") << "alpha 10 lets the pointer through";

    front->SetSprite(kSprites, kSolidFrame, 0);
    display.setMousePosition(406, 305); // the cursor moves: the pointer is tested again
    scene.frame();
    EXPECT_STREQ(display.hoveredObjectName(), "front") << "alpha 11 stops it";

    // A zone is hovered when it is nearer than what the pixels found.
    auto* near = new ActiveZone("near", Rect{380, 280, 420, 320}, 0, 4, true);
    auto* far = new ActiveZone("far", Rect{380, 280, 420, 320}, 0, 7, true);
    ASSERT_TRUE(display.addObject(far));
    display.setMousePosition(405, 305);
    scene.frame();
    EXPECT_STREQ(display.hoveredObjectName(), "front") << "a zone behind the sprite";
    ASSERT_TRUE(display.addObject(near));
    display.setMousePosition(406, 305);
    scene.frame();
    EXPECT_STREQ(display.hoveredObjectName(), "near");

    display.setMousePosition(700, 500);
    scene.frame();
    EXPECT_EQ(display.hoveredObjectName(), nullptr);
}

// A panel at depth 3 that comes or goes has the pointer tested again, also when the pointer rests on
// a still object elsewhere: that object stays hovered, with the cursor shown or hidden (input blocked).
TEST_F(FrameComposerTest, AStillPointerKeepsItsObjectWhenAPanelComesOrGoes) {
    for (const bool cursorShown : {true, false}) {
        SCOPED_TRACE(cursorShown ? "cursor shown" : "cursor hidden");
        if (cursorShown)
            showCursor();
        else
            display.SetStable("Cursor", "", 0, 0);
        VisibleObject* box = sprite(cursorShown ? "box" : "box2", kRedFrame, 400, 300, 5);
        VisibleObject* panel = sprite(cursorShown ? "panel" : "panel2", kWideFrame, 200, 520, 3);
        display.setMousePosition(405, 305);
        for (int32_t i = 0; i < 3; ++i)
            scene.frame();
        ASSERT_STREQ(display.hoveredObjectName(), box->name());
        panel->Hide();
        scene.frame();
        EXPECT_STREQ(display.hoveredObjectName(), box->name()) << "the panel went";
        panel->Show();
        scene.frame();
        EXPECT_STREQ(display.hoveredObjectName(), box->name()) << "the panel came back";
        box->Hide();
        panel->Hide();
    }
}

// The tool cursor is drawn last, so the composition surface still holds it after the frame: its red
// byte carries 10, or, over an object whose cursor kind is above 4, its alpha + 10 (the highlight).
TEST_F(FrameComposerTest, AToolCursorIsHighlightedOverObjectsThatAskForIt) {
    showCursor(); // white: red 0xF8
    sprite("box", kRedFrame, 400, 300, 5);
    display.SetCursor("oil");
    ASSERT_EQ(display.cursorIndex(), -1);
    auto cursorPixel = [&] {
        SDL_Surface* surface = display.composer().compositionSurface();
        return static_cast<const uint32_t*>(surface->pixels)[0];
    };
    struct Case {
        int32_t kind;
        uint32_t pixel;
    };
    int32_t x = 400;
    for (const Case& c : {Case{5, 0xFFF9FCF8}, Case{4, 0xFFFAFCF8}, Case{9, 0xFFF9FCF8}}) {
        display.ChangeCursor("box", c.kind);
        for (int32_t i = 0; i < 3; ++i) { // find the box, note it, draw the cursor over it
            display.setMousePosition(++x, 300);
            scene.frame();
        }
        EXPECT_STREQ(display.hoveredObjectName(), "box");
        EXPECT_EQ(cursorPixel(), c.pixel) << "cursor kind " << c.kind;
    }
    display.SetCursor("");
    display.setMousePosition(++x, 300);
    scene.frame();
    EXPECT_EQ(cursorPixel(), 0xFFFAFCF8u) << "the standard cursor is never highlighted";
}

TEST_F(FrameComposerTest, EqualDepthsAreDrawnInListOrder) {
    sprite("first", kRedFrame, 200, 200, 5);
    sprite("second", kGreenFrame, 210, 200, 5);
    scene.frame();
    // Drawn frames carry 10 in their red byte: green shows as 0x08FF00.
    EXPECT_EQ(scene.shown(205, 200), 0x08FF00u) << "the later object is drawn over the earlier";
    EXPECT_EQ(scene.shown(185, 200), 0xFF0000u);
    display.ObjZ("second", 6);
    display.DirectSetxy("second", 211, 200);
    scene.frame();
    EXPECT_EQ(scene.shown(205, 200), 0xFF0000u) << "larger depths are further back";
    expectScreenIsTheScene();
}

TEST_F(FrameComposerTest, ObjectsShowingTheSameFrameOverlapInListOrder) {
    sprite("first", kFramedFrame, 200, 200, 5);  // (180, 185) - (220, 215)
    sprite("second", kFramedFrame, 210, 200, 5); // (190, 185) - (230, 215)
    scene.frame();
    EXPECT_EQ(scene.shown(190, 200), 0x0800FFu) << "the later object's border is drawn over the earlier";
    EXPECT_EQ(scene.shown(219, 200), 0xFF0000u) << "and the earlier's border under its fill";
    display.DirectSetxy("second", 211, 201); // the earlier is drawn again in pieces under it
    scene.frame();
    EXPECT_EQ(scene.shown(191, 201), 0x0800FFu);
    expectScreenIsTheScene();
}

// A large object drawn again in several pieces around small ones moving over it, at full size and
// shrunk: the pieces together show what a full redraw shows.
TEST_F(FrameComposerTest, PiecesOfAnObjectMatchAFullRedraw) {
    for (const float scale : {1.0f, 0.75f}) {
        VisibleObject* big = sprite("big", kFramedFrame, 300, 300, 10);
        big->setScale(scale);
        sprite("a", kSmallFrame, 295, 295, 5);
        sprite("b", kSmallFrame, 305, 302, 5);
        showCursor();
        display.setMousePosition(300, 299);
        display.requestFullRedraw();
        scene.frame();
        for (int32_t step = 1; step <= 3; ++step) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " step " << step);
            display.DirectSetxy("a", 295 + step, 295);
            display.DirectSetxy("b", 305, 302 - step);
            display.setMousePosition(300 - step, 299);
            scene.frame();
            EXPECT_GT(last().drawCommands, 3) << "the large object is drawn in pieces";
            expectScreenIsTheScene();
        }
        for (const char* name : {"big", "a", "b"})
            display.removeObject(name);
    }
}

// A picture can cover less than its rectangle: drawn one to one in a rectangle scaled up, or shrunk in
// an unscaled one. Its pieces drawn again under a moving speck show nothing of the composition surface
// past its own pixels, which here still holds a larger frame decoded before.
TEST_F(FrameComposerTest, PiecesShowOnlyThePicturesOwnPixels) {
    struct Case {
        float scale;
        bool scaledRect;
    };
    for (const Case c : {Case{2.0f, true}, Case{0.3f, false}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        sprite("wide", kWideFrame, 600, 400, 20); // decoded first
        VisibleObject* big = sprite("big", kRedFrame, 300, 300, 10);
        big->setScale(c.scale);
        if (c.scaledRect)
            big->SetSprite(kSprites, kRedFrame, 0); // placed: the rectangle takes the scale
        sprite("speck", kSmallFrame, 315, 310, 5);
        display.requestFullRedraw();
        scene.frame();
        display.DirectSetxy("speck", 316, 310);
        scene.frame();
        EXPECT_EQ(scene.shown(314, 309), scene.shown(314, 250)) << "the background where the speck was";
        expectScreenIsTheScene();
        for (const char* name : {"wide", "big", "speck"})
            display.removeObject(name);
    }
}

// A scale of 0 or less, or one that is no number at all (from a damaged saved game), leaves nothing to
// draw, even in the unscaled rectangle that DirectSetxy gives.
TEST_F(FrameComposerTest, ASpriteWithoutAUsableScaleDrawsNothing) {
    for (const float scale :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        sprite("box", kRedFrame, 100, 120, 5)->setScale(scale);
        scene.frame();
        EXPECT_EQ(scene.shown(95, 115), scene.shown(95, 250));
        display.removeObject("box");
    }
}

// Shrunk, a 5-pixel strip keeps 1 column at 0.3 (not the 2 of its rounded scaled width): the column
// past it shows the background, not what a frame decoded before left in the composition surface.
TEST_F(FrameComposerTest, AShrunkFrameShowsOnlyTheColumnsItKeeps) {
    sprite("under", kRedFrame, 300, 300, 10);                   // decoded first: red from column 0 on
    sprite("strip", kNarrowFrame, 100, 120, 5)->setScale(0.3f); // (98, 115) - (103, 125)
    scene.frame();
    EXPECT_NE(scene.shown(98, 115), scene.shown(98, 250)) << "the kept column";
    EXPECT_EQ(scene.shown(99, 115), scene.shown(99, 250));
}

// A walking hero's rectangle takes the floor of its scaled size, a row or a column short of what the
// shrunk picture keeps: only what fits the rectangle is shown, so a move leaves nothing behind.
TEST_F(FrameComposerTest, APictureLargerThanItsRectangleShowsOnlyWhatFits) {
    auto* hero = new Hero("walker", "walker", 0, {});
    ASSERT_TRUE(display.addObject(hero));
    const WalkMask ground;
    for (int32_t step = 0; step < 4; ++step) {
        hero->moveTo(200 + 3 * step, 300 + 2 * step, 0.74f, ground);
        hero->SetSprite(kSprites, kFramedFrame, 0);
        scene.frame();
        ASSERT_EQ(hero->rect().height(), 22); // floor(30 x 0.74)
        EXPECT_EQ(scene.shown(hero->x(), hero->y()), scene.shown(hero->x(), hero->y() + 100))
            << "the row below the feet is background";
    }
    expectScreenIsTheScene();
}

TEST_F(FrameComposerTest, TooManyChangesFallBackToAFullRedraw) {
    std::vector<VisibleObject*> specks;
    for (int32_t i = 0; i < 700; ++i) {
        const std::string name = "speck" + std::to_string(i);
        specks.push_back(sprite(name.c_str(), kSmallFrame, 10 + (i % 35) * 20, 10 + (i / 35) * 20, 5));
    }
    scene.frame();
    for (int32_t i = 0; i < 700; ++i) {
        const std::string name = "speck" + std::to_string(i);
        display.DirectSetxy(name.c_str(), 12 + (i % 35) * 20, 10 + (i / 35) * 20);
    }
    scene.frame();
    EXPECT_TRUE(last().fellBack) << "1400 dirty rectangles do not fit the list";
    EXPECT_TRUE(last().fullRedraw);
    expectScreenIsTheScene();
}

int g_lostCopies = 0;
int loseTheFirstCopy(SDL_Surface*, const SDL_Rect*, SDL_Surface*, SDL_Rect*) {
    ++g_lostCopies;
    return -2;
}

TEST_F(FrameComposerTest, ALostBackgroundIsDecodedAgainAndRedrawn) {
    scene.frame();
    SDL_Surface* background = display.backgroundSurface();
    ASSERT_NE(background, nullptr);
    const uint16_t original = static_cast<uint16_t*>(background->pixels)[0];
    SDL_FillRect(background, nullptr, 0xFFFF); // the pixels are gone
    display.composer().setBackgroundCopy(loseTheFirstCopy);
    display.requestFullRedraw();
    scene.frame();
    display.composer().setBackgroundCopy(nullptr);
    EXPECT_EQ(g_lostCopies, 1);
    EXPECT_EQ(static_cast<uint16_t*>(background->pixels)[0], original) << "decoded again";
    EXPECT_EQ(display.composer().fullRedrawCounter(0), 1) << "and the next frame is drawn whole";
    scene.frame();
    EXPECT_TRUE(last().fullRedraw);
    EXPECT_EQ(scene.shown(0, 1), scene.shown(0, 101));
}

class TwoBufferTest : public FrameComposerTest {
protected:
    TwoBufferTest() : FrameComposerTest(2) {}
};

TEST_F(TwoBufferTest, AChangeReachesBothBuffersOverTwoFrames) {
    ASSERT_EQ(display.bufferCount(), 2);
    sprite("box", kRedFrame, 100, 100, 5);
    scene.frame();
    EXPECT_TRUE(last().fullRedraw);
    scene.frame();
    EXPECT_TRUE(last().fullRedraw) << "each buffer starts with a full redraw";
    scene.frame();
    EXPECT_FALSE(last().fullRedraw);
    EXPECT_EQ(last().drawCommands, 0);

    display.DirectSetxy("box", 300, 300);
    scene.frame();
    EXPECT_GT(last().drawCommands, 0);
    EXPECT_TRUE(last().flipped);
    EXPECT_EQ(scene.shown(300, 300), 0xFF0000u);
    scene.frame();
    EXPECT_GT(last().drawCommands, 0) << "the other buffer still showed the old place";
    EXPECT_EQ(scene.shown(300, 300), 0xFF0000u);
    EXPECT_EQ(scene.shown(100, 100), scene.shown(100, 200));
    scene.frame();
    EXPECT_EQ(last().drawCommands, 0) << "both buffers are up to date";
    EXPECT_EQ(scene.shown(100, 100), scene.shown(100, 200));
    expectScreenIsTheScene();
}

TEST(DisplayBuffers, TheBufferCountIsFoundByFlipping) {
    test::SceneDisplay one(1);
    EXPECT_EQ(one.display().bufferCount(), 1);
    test::SceneDisplay two(2);
    EXPECT_EQ(two.display().bufferCount(), 2);
}

} // namespace
} // namespace qm
