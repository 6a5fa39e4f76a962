/*
 * Golden-image tests of the display. A fixture builds a small game (two backgrounds, an animation
 * file of numbered frames and a subtitle table) and a scene whose display each test fills with
 * sprites, a toolbar or dialogue lines. Each test then draws with scene.frame() and compares the
 * screen with a stored picture. Several tests draw a first frame and change something before the
 * compared one, so the goldens also cover partial redraws, scrolling and both shrinking paths.
 */
#include "app/Runtime.h"
#include "media/Display.h"
#include "media/SceneFixtures.h"
#include "media/SubtitleTable.h"
#include "support/MediaFixtures.h"
#include "world/ChoiceList.h"
#include "world/StableObject.h"
#include "world/TextLabel.h"
#include "world/Toolbar.h"
#include "world/VisibleObject.h"

#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Block;
using test::Framed;

// A part of width x height in vertical stripes of `colours`, `stripe` pixels each, so that shrinking
// shows which columns it keeps and how it mixes them.
MultRecordSource Stripes(const std::string& name, int32_t width, int32_t height, int32_t stripe,
                         const std::vector<uint16_t>& colours) {
    // The two top and two bottom rows are white. In between, column x takes colours[(x / stripe) %
    // count]: with stripe 4 and three colours, columns 0 to 3 are blue, 4 to 7 yellow, 8 to 11
    // magenta and 12 blue again.
    std::vector<uint16_t> indices;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            indices.push_back(y < 2 || y >= height - 2 ? uint16_t{test::kWhite}
                                                       : colours[size_t((x / stripe) % colours.size())]);
    }
    return test::Picture(name, "", width, height, indices);
}

// The name the sprites are looked up by, with a backslash where the file's path has '/'.
constexpr const char* kSprites = "anim\\golden.MULT";

// Every golden picture is one frame of a small scene, composed by the display and presented by the
// screen, compared pixel for pixel with tests/data/display/<name>.png.
class DisplayGoldenTest : public testing::Test {
protected:
    // The frame numbers in the comments are the ones sprite() and SetSprite take, counted from 1.
    // Frames 9 to 14 are six 30 x 30 blocks, used in order as toolbar items. The subtitle file
    // starts with a byte-order mark and has CRLF lines.
    DisplayGoldenTest()
        : game(
              {{"BACK/room.tif", test::BackgroundTiff(800, 600, test::BandPattern)},
               {"BACK/wide.tif", test::BackgroundTiff(1600, 600, test::BandPattern)},
               {"anim/golden.mult",
                test::AnimationFile(
                    {{Framed("red", 120, 90, test::kRed, test::kWhite)},            // 1
                     {Framed("green", 120, 90, test::kGreen, test::kWhite)},        // 2
                     {Framed("blue", 120, 90, test::kBlue, test::kWhite)},          // 3
                     {Block("shade", 200, 60, test::kShade)},                       // 4
                     {Block("cursor", 8, 8, test::kWhite)},                         // 5
                     {Stripes("stripes", 160, 120, 1, {test::kRed, test::kGreen})}, // 6
                     {Stripes("bands", 160, 120, 4, {test::kBlue, test::kYellow, test::kMagenta})},
                     {Framed("bar", 260, 60, test::kShade, test::kWhite, 0.0f, -250.0f)}, // 8
                     {Block("t", 30, 30, test::kRed)},                                    // 9
                     {Block("t", 30, 30, test::kGreen)},
                     {Block("t", 30, 30, test::kBlue)},
                     {Block("t", 30, 30, test::kYellow)},
                     {Block("t", 30, 30, test::kMagenta)},
                     {Block("t", 30, 30, test::kWhite)}})},
               {"sound/subtitres.sub",
                test::Utf16(
                    u"\xFEFF*q1\r\nWhere is the lamp?\r\n*q2\r\nWho lit the fire?\r\n*q3\r\nGoodbye.\r\n")}}),
          display(scene.display()) {
        display.SetBackground("BACK\\room.TIF");
        display.SetStable("Cursor", kSprites, 5, 0);
    }

    // Adds a visible object at depth z, gives it a frame of kSprites and places it. The returned
    // pointer lets a test change the object's scale afterwards.
    VisibleObject* sprite(const char* name, int32_t frame, int32_t x, int32_t y, int32_t z) {
        auto* object = new VisibleObject(name, 0, z, true);
        EXPECT_TRUE(display.addObject(object));
        object->SetSprite(kSprites, frame, 0);
        display.DirectSetxy(name, x, y);
        return object;
    }

    test::SceneGame game;
    test::SceneDisplay scene;
    Display& display;
};

TEST_F(DisplayGoldenTest, OverlappingSpritesAtDifferentDepths) {
    sprite("red", 1, 300, 250, 10);
    sprite("green", 2, 360, 290, 5);
    sprite("blue", 3, 330, 330, 7);
    sprite("shade", 4, 340, 300, 3); // half-transparent black over all three
    display.setMousePosition(500, 400);
    // This first frame paints everything, so the changes below leave only the areas they touch to
    // be redrawn for the compared frame.
    scene.frame();
    // Move one object and bring another forward, so that the last frame is drawn in pieces.
    display.DirectSetxy("red", 290, 240);
    // Blue's new depth 4 falls below green's 5, where before it was above it, so the order of the
    // two overlapping sprites changes.
    display.ObjZ("blue", 4);
    display.DirectSetxy("blue", 331, 330);
    scene.frame();
    test::ExpectGolden(scene.screen(), "overlapping_depths");
}

TEST_F(DisplayGoldenTest, AShrunkSpriteByBothPaths) {
    struct Case {
        ShrinkPath path;
        const char* golden;
    };
    for (const Case& c :
         {Case{ShrinkPath::Plain, "shrunk_plain"}, Case{ShrinkPath::Average, "shrunk_average"}}) {
        // Forcing the path fixes which shrinking code each golden shows. The forced path is
        // cleared after both cases.
        display.forceShrinkPath(c.path);
        sprite("full", 6, 150, 150, 5);
        // Scales of 1, 0.5 and 0.3 on one-pixel stripes and of 1 and 0.75 on four-pixel bands show
        // which columns each path keeps and how it mixes them.
        sprite("half", 6, 350, 150, 5)->setScale(0.5f);
        sprite("third", 6, 550, 150, 5)->setScale(0.3f);
        sprite("bands", 7, 150, 400, 5);
        sprite("small", 7, 350, 400, 5)->setScale(0.75f);
        scene.frame();
        test::ExpectGolden(scene.screen(), c.golden);
        for (const char* name : {"full", "half", "third", "bands", "small"})
            display.removeObject(name);
        // The sprites are removed and a full redraw is requested, so that the second path's golden
        // does not show the first path's sprites.
        display.requestFullRedraw();
    }
    display.forceShrinkPath(std::nullopt);
}

TEST_F(DisplayGoldenTest, AScrolledView) {
    display.SetBackground("BACK\\wide.TIF");
    sprite("red", 1, 500, 200, 5);
    sprite("green", 2, 1000, 350, 5);
    display.AddStable("marker", 0, 2, 1); // fixed to the screen's top-right corner
    display.SetStable("marker", kSprites, 3, 0);
    static_cast<StableObject*>(display.findObject("marker"))->SetPosition(300, 250);
    display.setFixedScroll(0);
    scene.frame();
    // Scroll in steps, so the picture is built by shifting the screen and repainting strips.
    for (int32_t x : {111, 222, 333}) {
        display.setFixedScroll(x);
        // The marker's position is set again after every scroll step, as it was before the first
        // frame.
        static_cast<StableObject*>(display.findObject("marker"))->SetPosition(300, 250);
        scene.frame();
    }
    test::ExpectGolden(scene.screen(), "scrolled_view");
}

TEST_F(DisplayGoldenTest, TheSubtitleAndDialoguePanels) {
    // g_subtitles is a global that points into the game's store, so it is reset to nullptr at the
    // end, before the fixture's game goes away.
    g_subtitles = static_cast<SubtitleTable*>(game.store().Get("sound\\subtitres.sub"));
    ASSERT_NE(g_subtitles, nullptr);
    // The subtitle shown is the table's, as the sound system sets it.
    static const char16_t kSubtitle[] = u"The lamp has gone out.\nFind the oil before the boat comes home.";
    g_subtitles->setShown("speech\\ada1.wav", kSubtitle);
    display.dialogLine("q1");
    display.dialogLine("q2");
    display.dialogLine("q3");
    display.showDialog();
    int32_t counter = 0;
    Rect area;
    Rect source;
    display.dialog().TextArea(counter, area, source);
    // The vertical middle of the text area lies over the second of the three lines. Choices count
    // from 0, so the choice reads as 1.
    display.setMousePosition(60, area.y0 + area.height() / 2); // the middle line
    scene.frame();
    scene.frame();
    EXPECT_EQ(display.dialogChoice(), 1);
    test::ExpectGolden(scene.screen(), "text_panels");
    g_subtitles->clearShown();
    g_subtitles = nullptr;
}

TEST_F(DisplayGoldenTest, AToolbarWithScrolledItems) {
    auto* bar = new Toolbar(4, 1, 50, 50, 5, 0, "bar");
    bar->SetSprite(kSprites, 8, 0);
    ASSERT_TRUE(display.addToolbar(bar));
    const char* names[] = {"t1", "t2", "t3", "t4", "t5", "t6"};
    for (int32_t i = 0; i < 6; ++i) {
        auto* tool = new StableObject(names[i], 0, 2, false);
        tool->SetSprite(kSprites, 9 + i, 0);
        ASSERT_TRUE(display.addTool(tool));
        display.Addtol(names[i]);
    }
    display.Show("bar");
    scene.frame();
    // After IncTool(2), the item at (300, 545) is t3, the third tool, and the golden shows the bar
    // with its items scrolled.
    display.IncTool(2);
    scene.frame();
    EXPECT_STREQ(display.GetTool(300, 545), "t3");
    test::ExpectGolden(scene.screen(), "toolbar_scrolled");
}

} // namespace
} // namespace qm
