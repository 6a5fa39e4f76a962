#include "app/Game.h"
#include "app/Runtime.h"
#include "media/Display.h"
#include "media/SceneFixtures.h"
#include "script/ScriptTestHost.h"
#include "world/Animation.h"
#include "world/AnimationStage.h"
#include "world/StableObject.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// The pointer and the inventory as a game sets them up, each playing two frames: the standard cursor
// "arrow" and the tools "oil" and "key", whose parts are named after them.
std::vector<TreeFile> pointerFiles() {
    auto twoFrames = [](const std::string& part, uint16_t first, uint16_t second) {
        return AnimationFile({{Block(part, 8, 8, first)}, {Block(part, 8, 8, second)}});
    };
    return {{"ui/arrow.mult", twoFrames("Cursor", kWhite, kYellow)},
            {"ui/bar.mult", AnimationFile({{Block("bar", 200, 50, kBlue, 0.0f, -250.0f)}})},
            {"ui/oil.mult", twoFrames("oil", kRed, kMagenta)},
            {"ui/key.mult", twoFrames("key", kGreen, kBlue)}};
}

// What the "Cursor" object shows over a second of frames after a sequence of SetCursor calls: the
// animation resources its picture came from, once the first frames have settled. One name means a
// steady pointer; two mean it flickers between them.
struct PointerRun {
    std::set<std::string> shown;
    int32_t cursorIndex = 0;
    bool oilPlays = false;
};

PointerRun runSequence(const std::vector<std::string>& calls) {
    ScriptTestHost& scripts = ScriptTestHost::Get();
    SceneGame files(pointerFiles());
    SceneDisplay scene;
    Game game; // installs the animation driver that makes a tool the pointer
    const std::string module = UniqueModuleName("pointer");
    scripts.loadModule(module, "import engine\n"
                               "engine.AddCursor('arrow', 'ui\\\\arrow.MULT', 8)\n"
                               "engine.AddToolbar('bar', 4, 1, 40, 40, 0, 0, 'ui\\\\bar.MULT', 1)\n"
                               "engine.AddTool('oil', 'ui\\\\oil.MULT', 6)\n"
                               "engine.AddTool('key', 'ui\\\\key.MULT', 6)\n");
    for (const std::string& name : calls)
        scripts.exec(module, "engine.SetCursor('" + name + "')");

    PointerRun run;
    for (int frame = 0; frame < 50; ++frame) {
        scene.frame();
        if (frame >= 10)
            run.shown.insert(scene.display().cursorObject().spriteName());
    }
    run.cursorIndex = scene.display().cursorIndex();
    const Animation* oil = scene.display().findToolbarAnimation("oil");
    run.oilPlays = oil && oil->running();

    scene.display().resetLevel(); // the game's animations go while the driver is still installed
    scripts.host().attachGame(&scripts.game());
    AnimationStage::Set(nullptr);
    return run;
}

TEST(ToolCursor, SetCursorSequencesLeaveOnePointer) {
    const struct {
        std::vector<std::string> calls;
        const char* shown;
        int32_t cursorIndex;
        bool oilPlays;
    } cases[] = {
        {{}, "ui\\arrow.MULT", 0, true},
        {{"oil"}, "ui\\oil.MULT", -1, true},
        {{"oil", ""}, "ui\\arrow.MULT", 0, false},
        {{"oil", "key"}, "ui\\key.MULT", -1, false},
        {{"oil", "key", ""}, "ui\\arrow.MULT", 0, false},
        {{"oil", "oil"}, "ui\\oil.MULT", -1, true},
        {{"", "oil", "", "key"}, "ui\\key.MULT", -1, false},
        {{"key", "oil"}, "ui\\oil.MULT", -1, true},
    };
    for (const auto& c : cases) {
        std::string sequence;
        for (const std::string& name : c.calls)
            sequence += "'" + name + "' ";
        const PointerRun run = runSequence(c.calls);
        EXPECT_EQ(run.shown, std::set<std::string>{c.shown}) << sequence;
        EXPECT_EQ(run.cursorIndex, c.cursorIndex) << sequence;
        EXPECT_EQ(run.oilPlays, c.oilPlays) << sequence << ": a tool let go stops playing";
    }
    EXPECT_TRUE(ScriptTestHost::Get().takeErrors().empty());
}

} // namespace
} // namespace qm::test
