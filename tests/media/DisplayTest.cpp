/*
 * Tests the screen manager: the fixed objects it creates, how named objects are found, changed and
 * removed, scrolling after the primary hero, camera and gamma fades over time, background changes,
 * the level reset, thumbnails and the saved block. Each test drives a display owned by a headless
 * scene, which advances time through scene.frame(). Script-style setters take object names, so
 * each result is checked on the object found by that name.
 */
#include "media/Display.h"

#include "app/Runtime.h"
#include "media/SceneFixtures.h"
#include "media/SubtitleTable.h"
#include "platform/WallClock.h"
#include "support/MediaFixtures.h"
#include "world/ActiveZone.h"
#include "world/ChoiceList.h"
#include "world/PrimaryHeroView.h"
#include "world/StableObject.h"
#include "world/TextLabel.h"
#include "world/Toolbar.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Block;

class DisplayTest : public testing::Test {
protected:
    // The game's store holds a plain 800 x 600 background, a 1600-wide one for scrolling, a
    // two-part animation and a UTF-16 subtitle table whose keys are the lines starting with '*'.
    // The display is a reference into the scene, so the scene must be built first, as the member
    // order ensures.
    DisplayTest()
        : game({{"BACK/room.tif", test::BackgroundTiff(800, 600, [](int32_t, int32_t) { return 0xF80000u; })},
                {"BACK/wide.tif", test::BackgroundTiff(1600, 600, test::BandPattern)},
                {"anim/parts.mult",
                 test::AnimationFile({{Block("lamp", 20, 20, test::kYellow)},
                                      {Block("bar", 200, 50, test::kBlue, 0.0f, -250.0f)}})},
                {"sound/subtitres.sub",
                 test::Utf16(u"\xFEFF*hello\r\nGood evening.\r\n*bye\r\nGood night.\r\n")}}),
          scene(), display(scene.display()) {}

    test::SceneGame game;
    test::SceneDisplay scene;
    Display& display;
};

TEST_F(DisplayTest, TheFixedObjectsComeFirst) {
    // Cursor, Titres and Dialog are the own objects a fresh display starts with, always at indices
    // 0 to 2.
    ASSERT_EQ(display.ownCount(), 3);
    EXPECT_STREQ(display.object(0)->name(), "Cursor");
    EXPECT_EQ(display.object(0)->Kind(), ObjectKind::Stable);
    EXPECT_EQ(display.object(0)->z(), 0);
    EXPECT_TRUE(display.object(0)->shown());
    EXPECT_STREQ(display.object(1)->name(), "Titres");
    EXPECT_EQ(display.object(1)->Kind(), ObjectKind::TextLabel);
    EXPECT_EQ(display.object(1)->z(), 4);
    EXPECT_EQ(display.titres().x(), 20);
    EXPECT_EQ(display.titres().y(), 10);
    EXPECT_STREQ(display.object(2)->name(), "Dialog");
    EXPECT_EQ(display.object(2)->Kind(), ObjectKind::ChoiceList);
    EXPECT_EQ(display.dialog().y(), 580);
    EXPECT_NE(display.titres().font(), nullptr);
    EXPECT_NE(display.titres().font(), display.dialog().font()) << "sizes 16 and 18";
}

TEST_F(DisplayTest, OwnObjectsComeBeforeTheLevelsAndAreFoundByExactName) {
    // Level objects live on the test's stack; the display only indexes them behind its own
    // objects.
    ActiveZone door("door", Rect{0, 0, 10, 10}, 0, 1, true);
    ActiveZone window("window", Rect{0, 0, 10, 10}, 0, 1, true);
    SceneObject* level[] = {&door, &window};
    display.setLevelObjects(level, 2);
    EXPECT_EQ(display.totalCount(), 5);
    display.AddStable("lamp", 0, 2, 1);
    EXPECT_EQ(display.ownCount(), 4);
    EXPECT_EQ(display.findObjectIndex("lamp"), 3);
    // Adding lamp as own index 3 pushes door from index 3 to 4, since the level objects always
    // follow the own ones.
    EXPECT_EQ(display.findObjectIndex("door"), 4) << "level objects move up behind a new own object";
    EXPECT_EQ(display.findObject("window"), &window);
    EXPECT_EQ(display.findObject("Door"), nullptr) << "names are compared exactly";
    EXPECT_EQ(display.findObject("doo"), nullptr);

    // Removing a level object drops it from the total: 6 becomes 5, and window moves down to index
    // 4.
    display.removeObject("door");
    EXPECT_EQ(display.totalCount(), 5);
    EXPECT_EQ(display.findObject("window"), display.object(4));
    display.removeObject("lamp");
    EXPECT_EQ(display.ownCount(), 3);
    EXPECT_EQ(display.findObject("lamp"), nullptr);
    display.removeObject("Cursor");
    // Cursor is still at index 0 after the removal, and the unknown name on the next line changes
    // nothing.
    EXPECT_EQ(display.findObjectIndex("Cursor"), 0) << "the fixed objects stay";
    display.removeObject("nobody");

    // A name longer than an object keeps is compared as far as it keeps it.
    display.AddStable("a-rather-long-tool-name", 0, 2, 1);
    // Only the first 19 characters of the name still match, so a lookup compares only as much as
    // the object stores.
    EXPECT_NE(display.findObject("a-rather-long-tool-name"), nullptr);
    EXPECT_NE(display.findObject("a-rather-long-tool-"), nullptr);
}

TEST_F(DisplayTest, ScriptSettersActOnTheNamedObject) {
    display.AddStable("lamp", 3, 2, 0);
    SceneObject* lamp = display.findObject("lamp");
    struct Case {
        int32_t kind;
        bool highlight;
    };
    // Kinds 5 and 9 turn the cursor flag on and kinds 4 and 0 turn it off, checked in turn on the
    // same object.
    for (const Case& c : {Case{5, true}, Case{4, false}, Case{9, true}, Case{0, false}}) {
        display.ChangeCursor("lamp", c.kind);
        EXPECT_EQ(lamp->cursorKind(), c.kind);
        EXPECT_EQ(lamp->cursorFlag(), c.highlight) << c.kind;
    }
    display.ObjZ("lamp", 12);
    EXPECT_EQ(lamp->z(), 12);
    display.Show("lamp");
    EXPECT_TRUE(lamp->shown());
    display.Hide("lamp");
    EXPECT_FALSE(lamp->shown());
    // The name uses backslashes and a different case from the store's "anim/parts.mult" entry, and
    // the sprite still loads with a frame.
    display.SetStable("lamp", "anim\\parts.MULT", 1, 0);
    EXPECT_STREQ(static_cast<StableObject*>(lamp)->spriteName(), "anim\\parts.MULT");
    EXPECT_TRUE(static_cast<StableObject*>(lamp)->hasFrame());
    display.Clear("lamp");
    EXPECT_STREQ(static_cast<StableObject*>(lamp)->spriteName(), "");
    display.showAnimationPart("lamp", "anim\\parts.MULT", 2, 0);
    EXPECT_EQ(static_cast<StableObject*>(lamp)->frame(), 2) << "a part goes to the object of its name";
    // Unknown and empty names must be ignored by every setter without a crash; nothing is
    // asserted.
    for (const char* unknown : {"nobody", ""}) {
        display.ChangeCursor(unknown, 5);
        display.ObjZ(unknown, 1);
        display.Show(unknown);
        display.DirectSetxy(unknown, 1, 1);
    }
}

// A primary hero that stands where the test puts it.
struct StandingHero final : PrimaryHeroView {
    // An empty value stands for no hero, so the display does not scroll.
    std::optional<int32_t> x;
    std::optional<int32_t> primaryHeroX() const override { return x; }
};

TEST_F(DisplayTest, TheViewFollowsThePrimaryHeroByASixthOfTheExcess) {
    struct Case {
        int32_t distance;
        int32_t velocity;
    };
    // Screen distances from 200 to 600 are the dead zone; outside it the speed is the excess
    // divided by 6, rounded toward zero. For example, 100 gives -100/6 = -16, 650 gives 50/6 = 8,
    // and 605 gives 0.
    const Case cases[] = {{100, -16}, {0, -33}, {199, 0}, {200, 0}, {400, 0},
                          {600, 0},   {650, 8}, {606, 1}, {605, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Display::ScrollVelocity(c.distance), c.velocity) << c.distance;

    display.SetBackground("BACK\\wide.TIF");
    StandingHero hero;
    display.setPrimaryHeroView(&hero);
    scene.frame();
    EXPECT_EQ(display.scrollX(), 0) << "no hero, no scroll";

    // A fixed scroll overrides the hero; -1 releases it.
    display.setFixedScroll(500);
    scene.frame();
    EXPECT_EQ(display.scrollX(), 500);
    display.setFixedScroll(-1);
    hero.x = 600; // at screen x 100
    scene.frame();
    EXPECT_EQ(display.scrollX(), 500);
    EXPECT_EQ(display.scrollVelocity(), -16);
    scene.frame();
    // On the next frame the hero stands at screen x 600 - 484 = 116, so the new velocity is (116 -
    // 200) / 6 = -14.
    EXPECT_EQ(display.scrollX(), 484) << "the velocity moves the next frame";
    EXPECT_EQ(display.scrollVelocity(), -14);

    hero.x = 1590;
    for (int32_t i = 0; i < 40; ++i)
        scene.frame();
    // 1600 - 800 = 800 is the largest scroll the wide background allows.
    EXPECT_EQ(display.scrollX(), 800) << "never past the background's right edge";
    hero.x = 0;
    for (int32_t i = 0; i < 40; ++i)
        scene.frame();
    EXPECT_EQ(display.scrollX(), 0) << "never below 0";
    // Drop the pointer to the local hero before the test ends, so the fixture's display never
    // holds it.
    display.setPrimaryHeroView(nullptr);
}

TEST_F(DisplayTest, TheCameraReachesItsTargetInTheGivenTime) {
    scene.frame(); // ticks 20
    // The last argument counts tens of milliseconds: 50 means 500 ms, to go from the full 0, 0,
    // 800 view to 100, 50, 400.
    display.SetCamera(100, 50, 400, 50);
    // Halfway through, each value is halfway: x 50, y 25, and the width 800 - 200 = 600.
    scene.frame(250);
    EXPECT_EQ(display.camera().x(), 50);
    EXPECT_EQ(display.camera().y(), 25);
    EXPECT_EQ(display.camera().width(), 600);
    // At 499 ms the camera has not yet arrived.
    scene.frame(249);
    EXPECT_NE(display.camera().width(), 400);
    scene.frame(1); // 500 ms after the call
    EXPECT_EQ(display.camera().x(), 100);
    EXPECT_EQ(display.camera().width(), 400);
    const SDL_Rect view = scene.screen().viewRect();
    EXPECT_EQ(view.x, 100);
    EXPECT_EQ(view.y, 50);
    EXPECT_EQ(view.w, 400);
    // The height follows the width at the screen's 4:3 ratio: 400 * 600 / 800 = 300.
    EXPECT_EQ(view.h, 300);
    EXPECT_EQ(display.composer().fullRedrawCounter(0), 1) << "a new view redraws the buffers";
    scene.frame();
    EXPECT_EQ(display.composer().fullRedrawCounter(0), 0) << "a view that stays needs no redraw";

    // A time of 0 reaches the target on the next frame.
    display.SetCamera(0, 0, 800, 0);
    scene.frame();
    EXPECT_EQ(scene.screen().viewRect().w, 800);
}

TEST_F(DisplayTest, TheGammaFadeMovesInAStraightLine) {
    scene.frame();
    // Ten units of 10 ms; the fade starts from the neutral gamma of 1.0.
    display.AnimGamma(0.5f, 10); // 100 ms
    scene.frame(50);
    // At 50 of 100 ms the value is 1.0 + (0.5 - 1.0) / 2 = 0.75.
    EXPECT_FLOAT_EQ(display.gammaFade().current(), 0.75f);
    EXPECT_FALSE(scene.screen().gammaRamp().isIdentity());
    scene.frame(50);
    EXPECT_FLOAT_EQ(display.gammaFade().current(), 0.5f);
    EXPECT_FALSE(display.gammaFade().running());
    // A time of 0 sets the value at once, and back at 1.0 the screen ramp is the identity again.
    display.AnimGamma(1.0f, 0);
    scene.frame();
    EXPECT_FLOAT_EQ(display.gammaFade().current(), 1.0f);
    EXPECT_TRUE(scene.screen().gammaRamp().isIdentity());
}

TEST_F(DisplayTest, TheBackgroundChangesOnlyForAnotherName) {
    display.SetBackground("BACK\\room.TIF");
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(display.backgroundSize(width, height));
    EXPECT_EQ(width, 800);
    scene.frame();
    // The name differs only in case, so it is treated as the same picture and no full redraw is
    // queued.
    display.SetBackground("back\\ROOM.tif");
    EXPECT_EQ(display.composer().fullRedrawCounter(0), 0) << "the same picture";
    // A missing picture still counts as a change: the redraw is queued and the size is unknown.
    display.SetBackground("BACK\\missing.TIF");
    EXPECT_FALSE(display.backgroundSize(width, height));
    EXPECT_EQ(display.composer().fullRedrawCounter(0), 1);
    scene.frame();
    EXPECT_EQ(scene.shown(10, 10), 0u) << "no background: black";
}

TEST_F(DisplayTest, TheLevelResetKeepsOnlyTheFixedObjects) {
    display.AddStable("lamp", 0, 2, 1);
    // The toolbar is allocated here and handed to the display, which must forget it after the
    // reset.
    auto* bar = new Toolbar(3, 1, 40, 40, 0, 0, "bar");
    ASSERT_TRUE(display.addToolbar(bar));
    ActiveZone door("door", Rect{0, 0, 10, 10}, 0, 1, true);
    SceneObject* level[] = {&door};
    display.setLevelObjects(level, 1);
    display.resetLevel();
    EXPECT_EQ(display.ownCount(), 3);
    EXPECT_EQ(display.totalCount(), 3);
    EXPECT_EQ(display.currentToolbar(), nullptr);
    EXPECT_EQ(display.toolbarCount(), 0);
    EXPECT_EQ(display.cursorIndex(), 0);
    EXPECT_EQ(display.hoveredIndex(), -1);
    EXPECT_EQ(display.frameCache().frameCount(), 0u);
    EXPECT_STREQ(display.object(2)->name(), "Dialog");
}

TEST_F(DisplayTest, ThumbnailsAreTakenFromTheScreenAndShownFromSavedGames) {
    // A fixed clock keeps the time stamp in the thumbnail the same on every run.
    UseFixedWallClock(true);
    display.SetBackground("BACK\\room.TIF");
    scene.frame();
    // An empty name with a position of -1 takes a thumbnail from the screen; the call returns 0
    // for this case.
    EXPECT_EQ(display.DoScreenshot("", -1, -1), 0);
    SDL_Surface* thumbnail = display.takenThumbnail();
    auto pixel = [](SDL_Surface* surface, int32_t x, int32_t y) {
        return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
    };
    // The red background fills the thumbnail wherever the time stamp does not cover it.
    EXPECT_EQ(pixel(thumbnail, 5, 5), 0xFFFF0000u) << "a 4 x 4 block of red";
    int32_t green = 0;
    int32_t lowest = 0;
    for (int32_t y = 0; y < Display::kThumbnailHeight; ++y) {
        for (int32_t x = 0; x < Display::kThumbnailWidth; ++x) {
            const uint32_t p = pixel(thumbnail, x, y);
            // Counts the pixels whose green byte is high and red byte low, which only the time
            // stamp's pixels are.
            if (((p >> 8) & 0xFF) > 0x80 && ((p >> 16) & 0xFF) < 0x80) {
                ++green;
                lowest = std::max(lowest, y);
            }
        }
    }
    EXPECT_GT(green, 50) << "the time stamp";
    EXPECT_LE(lowest, 144) << "5 pixels above the bottom";
    UseFixedWallClock(false);

    // A saved game begins with the thumbnail.
    test::TempDir folder;
    const std::string save = (folder / "slot1.sav").string();
    std::FILE* file = std::fopen(save.c_str(), "wb");
    ASSERT_TRUE(display.save(file));
    std::fclose(file);
    const std::vector<uint8_t> bytes = test::ReadFileBytes(save);
    ASSERT_GT(bytes.size(), Display::kThumbnailBytes);
    // Pixels are stored 4 bytes each with red at byte 2, so the fifth pixel's red sits at 4 * 5 +
    // 2.
    EXPECT_EQ(bytes[4 * 5 + 2], 0xFF) << "red of the first row's fifth pixel";

    SDL_FillRect(scene.screen().surface(), nullptr, 0);
    // Given a saved game and a position, the call draws that file's thumbnail onto the 16-bit
    // background at 100, 200 and returns 1.
    EXPECT_EQ(display.DoScreenshot(save.c_str(), 100, 200), 1);
    SDL_Surface* background = display.backgroundSurface();
    // Row 275 and column 105 are 75 and 5 pixels inside the drawn thumbnail; 0xF800 is pure red in
    // 5-6-5.
    const auto* row = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(background->pixels) +
                                                        (200 + 75) * background->pitch);
    EXPECT_EQ(row[100 + 5], 0xF800) << "the thumbnail is drawn onto the background";
    scene.frame();
    EXPECT_EQ(scene.shown(105, 205), 0xFF0000u) << "and shown";

    EXPECT_EQ(display.DoScreenshot((folder / "none.sav").string().c_str(), 0, 0), 0);
    test::WriteFileBytes(folder / "short.sav", std::vector<uint8_t>(1000, 0));
    // Both a missing file and one of 1000 zero bytes give 0 and draw nothing.
    EXPECT_EQ(display.DoScreenshot((folder / "short.sav").string().c_str(), 0, 0), 0) << "not a saved game";
}

TEST_F(DisplayTest, TheSavedBlockRestoresScreenObjectsAndTheCurrentToolbar) {
    display.AddStable("lamp", 0, 2, 1);
    auto* bar = new Toolbar(3, 1, 40, 40, 0, 0, "bar");
    bar->SetSprite("anim\\parts.MULT", 2, 0);
    ASSERT_TRUE(display.addToolbar(bar));
    auto* oil = new StableObject("oil", 0, 2, false);
    ASSERT_TRUE(display.addTool(oil));
    // Addtol enables oil as item 0 of the current toolbar; Remtol below disables it, so the load
    // must enable it again.
    display.Addtol("oil");
    display.ObjZ("lamp", 9);

    test::TempDir folder;
    const std::string path = (folder / "game.sav").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(display.save(file));
    std::fclose(file);
    const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
    // The thumbnail, then the cursor's record (kind 2) as the first own object of a saved kind.
    auto int32At = [&](size_t at) {
        int32_t value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    // After the thumbnail each saved object has a kind, a name length of 7 that counts the
    // terminator, and the name itself.
    EXPECT_EQ(int32At(Display::kThumbnailBytes), 2);
    EXPECT_EQ(int32At(Display::kThumbnailBytes + 4), 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + Display::kThumbnailBytes + 8, 7),
              std::string("Cursor\0", 7));
    // ... and it ends with the current toolbar's name.
    EXPECT_EQ(int32At(bytes.size() - 8), 4);
    EXPECT_EQ(std::string(bytes.end() - 4, bytes.end()), std::string("bar\0", 4));

    // Change z, the tool and the toolbar after saving so that the load has something to restore.
    display.ObjZ("lamp", 1);
    display.Remtol("oil");
    display.SetToolbar("nobody");
    file = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(display.load(file));
    EXPECT_EQ(std::fgetc(file), EOF) << "the whole block is read";
    std::fclose(file);
    EXPECT_EQ(display.findObject("lamp")->z(), 9);
    EXPECT_TRUE(bar->itemEnabled(0));
    EXPECT_EQ(display.currentToolbar(), bar);

    // A block written with other objects is refused.
    display.removeObject("lamp");
    file = std::fopen(path.c_str(), "rb");
    EXPECT_FALSE(display.load(file));
    std::fclose(file);
}

TEST_F(DisplayTest, DialogueLinesComeFromTheSubtitles) {
    // Lines given before a table exists are queued as their raw keys.
    display.dialogLine("hello");
    EXPECT_EQ(display.dialog().pendingText(), u"hello") << "without a subtitles table the key shows";
    // A null line clears the pending text, so the lines below start fresh.
    display.dialogLine(nullptr);
    g_subtitles = static_cast<SubtitleTable*>(game.store().Get("sound\\subtitres.sub"));
    ASSERT_NE(g_subtitles, nullptr);
    // "HELLO" finds the "*hello" entry, so keys match without regard to case; queued lines are
    // joined with "\n".
    display.dialogLine("HELLO");
    display.dialogLine("nobody");
    display.dialogLine("bye");
    EXPECT_EQ(display.dialog().pendingText(), u"Good evening.\nnobody\nGood night.")
        << "a key the table lacks keeps its line";
    display.showDialog();
    EXPECT_EQ(display.dialog().lineCount(), 3);
    // -1 means no line has been chosen yet.
    EXPECT_EQ(display.dialogChoice(), -1);
    display.dialogLine(nullptr);
    EXPECT_EQ(display.dialog().surface(), nullptr);

    // The subtitle on screen follows the table's.
    g_subtitles->setShown("hello", g_subtitles->find("hello"));
    scene.frame();
    EXPECT_EQ(display.titres().lineCount(), 1);
    g_subtitles->clearShown();
    scene.frame();
    EXPECT_EQ(display.titres().surface(), nullptr);
    // The table is a global, so it is reset here and no later test sees it.
    g_subtitles = nullptr;
}

} // namespace
} // namespace qm
