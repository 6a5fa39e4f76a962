/*
 * Drives the display through the test host's Python scripts in two directions: the display calls
 * hover functions by object name, and scripts call engine functions that change objects, cursor,
 * camera, gamma, toolbars and screenshots. The fixture builds a scene from an 800x600 background
 * and a five-block animation file. It then loads a level module whose Enter_ and Leave_ functions
 * append their own names to a list, which the tests read back as Python text. Each test advances
 * time with scene.frame() and then checks both the display's state and what the scripts recorded.
 * TearDown fails any test that left a script error behind.
 */
#include "media/Display.h"
#include "media/SceneFixtures.h"
#include "script/ScriptTestHost.h"
#include "support/MediaFixtures.h"
#include "world/StableObject.h"
#include "world/Toolbar.h"
#include "world/VisibleObject.h"

#include <string>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// The display with the scripts of the test host: hover callbacks and the engine functions that act on
// the display.
class DisplayScriptTest : public testing::Test {
protected:
    // display is a reference taken from scene in this initializer list. That only works because
    // scene is declared before display, and members are initialized in declaration order. The
    // module name comes from UniqueModuleName, so each test imports a fresh module rather than one
    // an earlier test loaded into the shared host.
    DisplayScriptTest()
        : game({{"BACK/room.tif", BackgroundTiff(800, 600, BandPattern)},
                {"anim/scene.mult", AnimationFile({{Block("a", 40, 40, kRed)},
                                                   {Block("b", 40, 40, kGreen)},
                                                   {Block("cursor", 8, 8, kWhite)},
                                                   {Block("bar", 200, 50, kBlue, 0.0f, -250.0f)},
                                                   {Block("tool", 20, 20, kYellow)}})}}),
          display(scene.display()), module(UniqueModuleName("levelHover")) {
        // The name differs from the fixture key "BACK/room.tif" both in its separator and in
        // letter case.
        display.SetBackground("BACK\\room.TIF");
        scripts.loadModule(module, "import engine\n"
                                   "calls = []\n"
                                   "def Enter_A(): calls.append('Enter_A')\n"
                                   "def Leave_A(): calls.append('Leave_A')\n"
                                   "def Enter_B(): calls.append('Enter_B')\n"
                                   "def Leave_B(): calls.append('Leave_B')\n");
    }
    void TearDown() override { EXPECT_TRUE(scripts.takeErrors().empty()); }

    // Both helpers return Python repr text, so expectations compare strings such as "['Enter_A']"
    // or "None".
    std::string calls() { return scripts.repr(module, "calls"); }
    std::string eval(const std::string& expression) { return scripts.repr(module, expression); }

    // An ASSERT inside a void helper only returns from the helper. A test calling addSprite
    // carries on after a failed add, and the failure is still recorded.
    void addSprite(const char* name, int32_t frame, int32_t x, int32_t y) {
        auto* sprite = new VisibleObject(name, 0, 5, true);
        ASSERT_TRUE(display.addObject(sprite));
        // The sprite is placed by name through DirectSetxy, the same call a script would use to
        // place it.
        sprite->SetSprite("anim\\scene.MULT", frame, 0);
        display.DirectSetxy(name, x, y);
    }

    ScriptTestHost& scripts = ScriptTestHost::Get();
    SceneGame game;
    SceneDisplay scene;
    Display& display;
    std::string module;
};

// Hover results show up one frame late, so every mouse move needs two frames before the call list
// changes.
TEST_F(DisplayScriptTest, MovingFromAToBLeavesAThenEntersBInOneFrame) {
    display.SetStable("Cursor", "anim\\scene.MULT", 3, 0);
    addSprite("A", 1, 200, 300);
    addSprite("B", 2, 260, 300);
    display.setMousePosition(200, 300);
    scene.frame(); // the composition finds A
    EXPECT_EQ(calls(), "[]");
    scene.frame(); // the next frame's hover step calls
    EXPECT_EQ(calls(), "['Enter_A']");
    EXPECT_STREQ(display.hoveredObjectName(), "A");

    // Moving from A at x 200 to B at x 260 is a single hover change. That one change must produce
    // Leave_A before Enter_B, within the same frame.
    display.setMousePosition(260, 300);
    scene.frame();
    EXPECT_EQ(calls(), "['Enter_A']");
    scene.frame();
    EXPECT_EQ(calls(), "['Enter_A', 'Leave_A', 'Enter_B']");

    // x 600 is far from both sprites, so the change adds only Leave_B and the hovered name becomes
    // null.
    display.setMousePosition(600, 300);
    scene.frame();
    scene.frame();
    EXPECT_EQ(calls(), "['Enter_A', 'Leave_A', 'Enter_B', 'Leave_B']");
    EXPECT_EQ(display.hoveredObjectName(), nullptr);
    scene.frame();
    scene.frame();
    EXPECT_EQ(calls(), "['Enter_A', 'Leave_A', 'Enter_B', 'Leave_B']") << "nothing while nothing is hovered";
}

TEST_F(DisplayScriptTest, EngineFunctionsActOnTheDisplaysObjects) {
    // Each engine function returns None to the script, so the checks read its effect back from the
    // scene object instead. AddStable's 5 and 7 become the cursor kind and z. The object starts
    // hidden with its cursor flag set.
    EXPECT_EQ(eval("engine.AddStable('lamp', 5, 7, 0)"), "None");
    SceneObject* lamp = display.findObject("lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->Kind(), ObjectKind::Stable);
    EXPECT_EQ(lamp->cursorKind(), 5);
    EXPECT_TRUE(lamp->cursorFlag());
    EXPECT_EQ(lamp->z(), 7);
    EXPECT_FALSE(lamp->shown());

    eval("engine.Show('lamp')");
    EXPECT_TRUE(lamp->shown());
    eval("engine.Hide('lamp')");
    EXPECT_FALSE(lamp->shown());
    // ChangeCursor clears the cursor flag that AddStable set.
    eval("engine.ChangeCursor('lamp', 4)");
    EXPECT_FALSE(lamp->cursorFlag());
    eval("engine.ObjZ('lamp', 2)");
    EXPECT_EQ(lamp->z(), 2);
    eval("engine.SetStable('lamp', 'anim\\\\scene.MULT', 2, 0)");
    // The static_cast is valid because Kind() was checked to be Stable above.
    auto* sprite = static_cast<StableObject*>(lamp);
    EXPECT_EQ(sprite->frame(), 2);
    eval("engine.DirectSetxy('lamp', 100, 50)");
    EXPECT_TRUE(sprite->placed());
    // A negative x unplaces the sprite instead of moving it off screen.
    eval("engine.DirectSetxy('lamp', -1, 0)");
    EXPECT_FALSE(sprite->placed());
    eval("engine.Clear('lamp')");
    EXPECT_STREQ(sprite->spriteName(), "");
    // An unknown name is not a script error: the call returns None, and TearDown finds no report.
    EXPECT_EQ(eval("engine.Show('nobody')"), "None");

    eval("engine.SetCursorPos(123, 456)");
    EXPECT_EQ(display.mouseX(), 123);
    EXPECT_EQ(display.mouseY(), 456);
    // With the scroll fixed at 0 and one frame drawn, GetShift has a known value to report.
    display.setFixedScroll(0);
    scene.frame();
    EXPECT_EQ(eval("engine.GetShift()"), "0");
    eval("engine.SetCamera(100, 50, 400, 50)");
    // The camera's new width, 400, is checked only after scene.frame(500) has run.
    scene.frame(500);
    EXPECT_EQ(display.camera().width(), 400);
    eval("engine.AnimGamma(0.5, 10)");
    scene.frame(100);
    EXPECT_FLOAT_EQ(display.gammaFade().current(), 0.5f);
    // An empty name gives cursor index 0. Naming a tool gives -1, and an empty name afterwards
    // restores 0.
    eval("engine.SetCursor('')");
    EXPECT_EQ(display.cursorIndex(), 0);
    eval("engine.SetCursor('oil')");
    EXPECT_EQ(display.cursorIndex(), -1) << "a tool is the cursor";
    eval("engine.SetCursor('')");
    EXPECT_EQ(display.cursorIndex(), 0);
}

// The expectations trace a window of two cells over the tools oil, key and map. At the start the
// window shows oil and key, so only the forward bound is 1. IncTool(1) moves to key and map with
// oil behind, so both bounds are 1. Removing oil leaves key and map with the window still moved by
// one, so map is first and nothing lies ahead.
TEST_F(DisplayScriptTest, ToolbarFunctionsWorkOnTheCurrentToolbar) {
    EXPECT_EQ(eval("engine.GetToolBound(1)"), "None") << "no toolbar yet";
    EXPECT_EQ(eval("engine.GetTool(320, 545)"), "''");
    EXPECT_EQ(eval("engine.AddTool('early', 'anim\\\\scene.MULT', 6)"), "None");
    EXPECT_EQ(display.findObject("early"), nullptr) << "no tools before the first toolbar";
    auto* bar = new Toolbar(2, 1, 40, 40, 0, 0, "bar");
    bar->SetSprite("anim\\scene.MULT", 4, 0);
    ASSERT_TRUE(display.addToolbar(bar));
    for (const char* name : {"oil", "key", "map"}) {
        auto* tool = new StableObject(name, 0, 2, false);
        tool->SetSprite("anim\\scene.MULT", 5, 0);
        ASSERT_TRUE(display.addTool(tool));
    }
    eval("engine.Show('bar')");
    eval("engine.Addtol('oil')");
    eval("engine.Addtol('key')");
    eval("engine.Addtol('map')");
    EXPECT_EQ(eval("engine.GetTool(320, 545)"), "'oil'");
    EXPECT_EQ(eval("engine.GetToolBound(1)"), "1") << "two cells, three tools";
    EXPECT_EQ(eval("engine.GetToolBound(-1)"), "0");
    eval("engine.IncTool(1)");
    EXPECT_EQ(eval("engine.GetTool(320, 545)"), "'key'");
    EXPECT_EQ(eval("engine.GetToolBound(-1)"), "1");
    EXPECT_EQ(eval("engine.GetToolBound(1)"), "1");
    eval("engine.Remtol('oil')");
    EXPECT_EQ(eval("engine.GetTool(320, 545)"), "'map'");
    EXPECT_EQ(eval("engine.GetToolBound(1)"), "0");
    // An unknown toolbar name leaves no current toolbar. Naming 'bar' again restores it with its
    // window still moved, so the back bound is 1.
    eval("engine.SetToolbar('nobody')");
    EXPECT_EQ(eval("engine.GetToolBound(1)"), "None");
    eval("engine.SetToolbar('bar')");
    EXPECT_EQ(eval("engine.GetToolBound(-1)"), "1");
}

// A tool is an item of every toolbar, current or not, past the 200th too.
TEST_F(DisplayScriptTest, AddToolFillsEveryToolbarPast200Items) {
    auto* bar = new Toolbar(2, 1, 40, 40, 0, 0, "bar");
    ASSERT_TRUE(display.addToolbar(bar));
    // The bar exists but is not current, so the adds below check that AddTool fills it anyway.
    eval("engine.SetToolbar('nobody')");
    ASSERT_EQ(display.currentToolbar(), nullptr);
    scripts.exec(module, "for n in range(200): engine.AddTool('t%d' % n, 'anim\\\\scene.MULT', 6)");
    EXPECT_EQ(bar->itemCount(), 200);
    // The counts are taken after 200 tools so the 201st add can be shown to add exactly one owned
    // object and one toolbar animation.
    const int32_t objects = display.ownCount();
    const int32_t animations = display.toolbarAnimationCount();
    EXPECT_EQ(eval("engine.AddTool('extra', 'anim\\\\scene.MULT', 6)"), "None");
    EXPECT_EQ(bar->itemCount(), 201);
    EXPECT_EQ(display.ownCount(), objects + 1);
    EXPECT_EQ(display.toolbarAnimationCount(), animations + 1);
    EXPECT_EQ(bar->item(200), display.findObject("extra"));
}

// DoScreenshot answers 1 only for a file written by display.save. It answers 0 for an empty path
// and for a path where no file exists.
TEST_F(DisplayScriptTest, DoScreenshotAnswersWhetherItShowedAThumbnail) {
    scene.frame();
    EXPECT_EQ(eval("engine.DoScreenshot('')"), "0");
    TempDir folder;
    const std::string path = (folder / "slot.sav").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(display.save(file));
    std::fclose(file);
    EXPECT_EQ(eval("engine.DoScreenshot('" + path + "', 10, 20)"), "1");
    EXPECT_EQ(eval("engine.DoScreenshot('" + path + "')"), "1") << "x and y default to -1";
    EXPECT_EQ(eval("engine.DoScreenshot('" + (folder / "none.sav").string() + "', 10, 20)"), "0");
}

} // namespace
} // namespace qm::test
