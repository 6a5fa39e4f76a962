#pragma once

// Fixtures of scene tests: a game archive built from pictures and animations described in code and
// opened as the process's resource store, and a display on a headless screen as the process's
// display. Pictures use colours that the 5-6-5 screen shows exactly, so screenshots compare exactly.
#include "media/ArchiveFixtures.h"
#include "media/ColourTable.h"
#include "media/MultWriter.h"
#include "media/ResourceManager.h"
#include "platform/Screen.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {
class Display;
}

namespace qm::test {

// Colour indices of SceneColours().
enum SceneColour : uint16_t {
    kClear = 0, // fully transparent
    kRed = 1,   // opaque colours
    kGreen = 2,
    kBlue = 3,
    kYellow = 4,
    kWhite = 5,
    kFaint = 6, // red at alpha 10: the pointer passes through
    kSolid = 7, // red at alpha 11: the pointer stops
    kShade = 8, // black at half alpha
    kMagenta = 9,
};
ColourTable SceneColours();

// The RGB of a background pixel.
using BackgroundPattern = std::function<uint32_t(int32_t x, int32_t y)>;
// A TIFF of width x height 8-bit RGB pixels.
std::string BackgroundTiff(int32_t width, int32_t height, const BackgroundPattern& pattern);
// Vertical bands `band` pixels wide, cycling through four colours; each band has a lighter top row
// so that moves in any direction show.
uint32_t BandPattern(int32_t x, int32_t y);

// A part of one colour.
MultRecordSource Block(const std::string& name, int32_t width, int32_t height, uint16_t colour,
                       float placeX = 0.0f, float placeY = 0.0f);
// A part filled with `fill` and framed by a one-pixel border of `border`.
MultRecordSource Framed(const std::string& name, int32_t width, int32_t height, uint16_t fill,
                        uint16_t border, float placeX = 0.0f, float placeY = 0.0f);
// An animation file with the scene colours, as archive bytes.
std::string AnimationFile(const std::vector<MultChunkSource>& frames);

// A game archive built from `files` (paths below the block folder, as TreeFile) and opened as
// g_resources, with ScreenLayoutCode 16; both are restored at the end.
class SceneGame {
public:
    explicit SceneGame(const std::vector<TreeFile>& files);
    ~SceneGame();
    SceneGame(const SceneGame&) = delete;
    SceneGame& operator=(const SceneGame&) = delete;
    ResourceManager& store() { return m_store; }
    std::string path(const std::string& relative) const { return m_folder / relative; }

private:
    ScratchFolder m_folder;
    ResourceManager m_store;
    int32_t m_savedLayout = 0;
};

// A headless screen and a display on it, as g_screen and g_display; FrameTicks starts at 0. Both are
// reset at the end.
class SceneDisplay {
public:
    explicit SceneDisplay(int32_t buffers = 1);
    ~SceneDisplay();
    SceneDisplay(const SceneDisplay&) = delete;
    SceneDisplay& operator=(const SceneDisplay&) = delete;

    Screen& screen() { return *m_screen; }
    Display& display() { return *m_display; }
    // Renders one frame `step` milliseconds after the last.
    void frame(uint32_t step = 20);
    // The presented picture's pixel at (x, y) as 0xRRGGBB.
    uint32_t shown(int32_t x, int32_t y) const;

private:
    std::unique_ptr<Screen> m_screen;
    std::unique_ptr<Display> m_display;
};

// Compares the presented picture with the golden PNG `name` under tests/data/display, exactly. With
// QM_UPDATE_GOLDENS=1 in the environment, writes the golden instead (for intended changes).
void ExpectGolden(const Screen& screen, const std::string& name);

} // namespace qm::test
