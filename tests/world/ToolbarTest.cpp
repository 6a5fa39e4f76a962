/*
 * Tests how a Toolbar lays out the display's enabled tools in its grid of cells, skips scrolled
 * ones, centres each tool in a cell and finds a tool from a screen point. The fixture gives the
 * display one toolbar and five disabled tools that share one 20 x 20 part. Addtol and Remtol
 * enable and disable tools by name, and IncTool moves the first shown enabled item. GetTool and
 * GetToolBound answer only through the current toolbar.
 */
#include "world/Toolbar.h"

#include "media/Display.h"
#include "media/SceneFixtures.h"
#include "world/StableObject.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Block;

// A toolbar of 3 x 1 cells of 40 x 40 at the bottom of the screen: its own part is 200 x 50 with
// offsets (0, -250), so it covers screen (300, 525) - (500, 575) and its first cell's centre is at
// screen-centre (-80, -245), screen pixel (320, 545).
class ToolbarTest : public testing::Test {
protected:
    ToolbarTest()
        : game({{"anim/bar.mult", test::AnimationFile({{Block("bar", 200, 50, test::kBlue, 0.0f, -250.0f)}})},
                {"anim/tool.mult", test::AnimationFile({{Block("tool", 20, 20, test::kYellow)}})}}) {
        auto* bar = new Toolbar(3, 1, 40, 40, 0, 0, "bar");
        bar->SetSprite("anim\\bar.MULT", 1, 0);
        // Each addTool below puts its tool into this toolbar's item list, so the toolbar is added
        // before the tools.
        EXPECT_TRUE(scene.display().addToolbar(bar));
        for (const char* name : {"t0", "t1", "t2", "t3", "t4"}) {
            auto* tool = new StableObject(name, 0, 2, false);
            tool->SetSprite("anim\\tool.MULT", 1, 0);
            EXPECT_TRUE(scene.display().addTool(tool));
        }
        toolbar = bar;
    }

    // Which items are shown, as a string of 0 and 1.
    std::string shownItems() const {
        std::string shown;
        for (int32_t i = 0; i < toolbar->itemCount(); ++i)
            shown += toolbar->item(i)->shown() ? '1' : '0';
        return shown;
    }

    test::SceneGame game;
    test::SceneDisplay scene;
    Toolbar* toolbar = nullptr;
};

TEST_F(ToolbarTest, AFullGridReportsFalseAndSkipsScrolledItems) {
    Display& display = scene.display();
    toolbar->Show();
    EXPECT_EQ(shownItems(), "00000") << "tools start disabled";
    EXPECT_TRUE(toolbar->layout());

    struct Case {
        std::vector<const char*> enabled;
        int32_t scroll;
        const char* shown;
        bool roomLeft;
    };
    // Three cells hold three enabled items after the skipped ones: at scroll 2 the five enabled
    // tools drop t0 and t1, t2 to t4 fill the row, and no room is left.
    const Case cases[] = {
        {{"t0", "t3"}, 0, "10010", true},
        {{"t0", "t1", "t2"}, 0, "11100", false},             // exactly full
        {{"t0", "t1", "t2", "t3", "t4"}, 0, "11100", false}, // more than fit
        {{"t0", "t1", "t2", "t3", "t4"}, 2, "00111", false}, // two skipped, the rest fills the row
        {{"t0", "t1", "t2", "t3", "t4"}, 3, "00011", true},
        {{"t1", "t2", "t4"}, 1, "00101", true}, // the skip counts enabled items only
    };
    for (const Case& c : cases) {
        for (const char* name : {"t0", "t1", "t2", "t3", "t4"})
            display.Remtol(name);
        for (const char* name : c.enabled)
            display.Addtol(name);
        // Scrolling far back first brings scrollFirst to 0, so each case starts from the same
        // place whatever the previous case left.
        display.IncTool(-1000);
        display.IncTool(c.scroll);
        EXPECT_EQ(toolbar->scrollFirst(), c.scroll);
        EXPECT_EQ(shownItems(), c.shown) << "scroll " << c.scroll;
        // GetToolBound(1) is true when the cells are full, and GetToolBound(-1) is true when
        // enabled items are skipped.
        EXPECT_EQ(display.GetToolBound(1), std::optional<bool>(!c.roomLeft)) << "scroll " << c.scroll;
        EXPECT_EQ(display.GetToolBound(-1), std::optional<bool>(c.scroll > 0));
    }
}

TEST_F(ToolbarTest, ItemsSitInTheirCellsAndAreFoundByScreenPoint) {
    Display& display = scene.display();
    toolbar->Show();
    for (const char* name : {"t0", "t1", "t2"})
        display.Addtol(name);
    EXPECT_EQ(toolbar->rect(), (Rect{300, 525, 500, 575}));
    EXPECT_EQ(toolbar->itemPosition(0).x, -80);
    EXPECT_EQ(toolbar->itemPosition(0).y, -245);
    EXPECT_EQ(toolbar->itemPosition(2).x, 0);
    // The cell centres lie 40 pixels apart at screen x 320, 360 and 400; the second cell's 20 x 20
    // tool spans 350 to 370 across and 535 to 555 down.
    EXPECT_EQ(toolbar->item(1)->rect(), (Rect{350, 535, 370, 555})) << "centred in the second cell";

    EXPECT_STREQ(display.GetTool(320, 545), "t0");
    EXPECT_STREQ(display.GetTool(339, 564), "t0") << "within half a cell";
    // Point 340 is 20 pixels from both the centre at 320 and the one at 360, exactly half a cell,
    // and half a cell counts as outside.
    EXPECT_STREQ(display.GetTool(340, 545), "") << "a cell's border belongs to neither cell";
    EXPECT_STREQ(display.GetTool(341, 545), "t1");
    EXPECT_STREQ(display.GetTool(400, 545), "t2");
    EXPECT_STREQ(display.GetTool(440, 545), "") << "no item past the last";
    EXPECT_STREQ(display.GetTool(320, 500), "");

    display.Remtol("t0");
    EXPECT_FALSE(toolbar->item(0)->shown()) << "a disabled item is hidden at once";
    EXPECT_STREQ(display.GetTool(320, 545), "t1") << "the others move up";
    display.Remtol("nobody");

    toolbar->Hide();
    for (int32_t i = 0; i < toolbar->itemCount(); ++i)
        EXPECT_FALSE(toolbar->item(i)->shown());
    EXPECT_STREQ(display.GetTool(320, 545), "");
    display.Addtol("t0");
    EXPECT_FALSE(toolbar->item(0)->shown()) << "enabled while the toolbar is hidden: stays hidden";
}

TEST_F(ToolbarTest, WithoutACurrentToolbarTheFunctionsDoNothing) {
    Display& display = scene.display();
    display.SetToolbar("nobody");
    EXPECT_EQ(display.currentToolbar(), nullptr);
    // With no current toolbar, GetToolBound has no answer, unlike the false that a toolbar with
    // room left gives.
    EXPECT_EQ(display.GetToolBound(1), std::nullopt);
    EXPECT_STREQ(display.GetTool(320, 545), "");
    display.Addtol("t0");
    display.IncTool(1);
    EXPECT_EQ(toolbar->scrollFirst(), 0);
    auto* late = new StableObject("late", 0, 2, false);
    ASSERT_TRUE(display.addTool(late)) << "a new tool joins every toolbar, current or not";
    EXPECT_EQ(toolbar->item(toolbar->itemCount() - 1), late);
    display.SetToolbar("bar");
    EXPECT_EQ(display.currentToolbar(), toolbar);
}

// The item list grows past 200; the flags follow their items when one is removed.
TEST(Toolbar, ItemsGrowPast200) {
    // Four by two cells hold eight items, far fewer than the 250 added, so the item list grows
    // regardless of the grid.
    Toolbar toolbar(4, 2, 10, 10, 0, 0, "bar");
    std::vector<std::unique_ptr<StableObject>> tools;
    for (int32_t i = 0; i < 250; ++i) {
        tools.push_back(std::make_unique<StableObject>(("t" + std::to_string(i)).c_str(), 0, 2, false));
        EXPECT_TRUE(toolbar.addItem(tools.back().get())) << i;
    }
    EXPECT_EQ(toolbar.itemCount(), 250);
    EXPECT_FALSE(toolbar.addItem(tools.front().get())) << "an item is held once";
    toolbar.setItemEnabled("t240", true);
    toolbar.removeItem(tools[10].get());
    EXPECT_EQ(toolbar.itemCount(), 249);
    // Removing the item at index 10 shifts the later ones down by one. t240 is now at 239 and its
    // enabled flag moves with it, while index 248, now t249, stays disabled.
    EXPECT_EQ(toolbar.item(239), tools[240].get());
    EXPECT_TRUE(toolbar.itemEnabled(239));
    EXPECT_FALSE(toolbar.itemEnabled(248));
}

} // namespace
} // namespace qm
