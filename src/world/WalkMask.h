#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

class Hero;

// The direction codes 0 to 7 number the eight grid steps, y downward: code 0 is (-1, 0), then round
// the compass to code 7, (-1, -1); odd codes are the diagonals. A code also names a hero's walk
// animation ("walk%d").
struct GridStep {
    int32_t dx;
    int32_t dy;
};
inline constexpr std::array<GridStep, 8> kGridSteps = {
    GridStep{-1, 0}, GridStep{-1, 1}, GridStep{0, 1},  GridStep{1, 1},
    GridStep{1, 0},  GridStep{1, -1}, GridStep{0, -1}, GridStep{-1, -1},
};

// A point of a walk, in background pixels.
struct PathPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const PathPoint&) const = default;
};

// A found walk: one point per pixel, index 0 the end of the walk, with the direction code that the
// walker shows at each point. Both lists always have the same length.
struct WalkPath {
    std::vector<PathPoint> points;
    std::vector<int32_t> directions;

    int32_t length() const { return int32_t(points.size()); }
    void clear() {
        points.clear();
        directions.clear();
    }
};

// The footprint of another hero, which a search walks round: a box 2r - 1 wide and about 2r/3 high
// round (x, y), in full-mask pixels.
struct Blocker {
    const Hero* hero = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    int32_t radius = 0;
};

// The walk mask of the current level and the path search over it. The mask is a grey picture as
// large as the background: a byte of 255 is a wall, any other byte b is walkable with the weight
// 255 - b, which is also the place's depth in mask units (black is the farthest walkable place). A
// quarter-size copy, one cell per 4 x 4 pixels, is what the search runs on; cell (cx, cy) covers
// pixels 4cx .. 4cx + 3, 4cy .. 4cy + 3.
//
// The search is a breadth-first relaxation over the quarter grid: straight steps cost 2, diagonal
// ones 3, the mask's weights play no part, walls and the blockers (the other heroes' footprints) stop
// it. The mask keeps its buffers between searches and only grows them: the cost grid to the quarter
// mask's size, the queue ring and the path lists when a search needs more, so a path that exists is
// always found and walked whole.
//
// One mask for the whole run, owned by the heroes' list. Main thread only.
class WalkMask {
public:
    static constexpr uint8_t kWall = 255;
    static constexpr uint32_t kUnreached = 0xFFFFFFFF;
    // The sizes the buffers start with: 75000 quarter cells (a 300 x 250 grid), 2048 queued cells (the
    // ring's size is a power of two), 2000 path cells.
    static constexpr size_t kInitialCells = 75000;
    static constexpr size_t kInitialQueue = 2048;
    static constexpr size_t kInitialPathCells = 2000;
    // How far the nearest walkable point is looked for, in pixels along each of 20 rays.
    static constexpr int32_t kRayLength = 1600;
    static constexpr int32_t kRays = 20;
    static constexpr size_t kNameBytes = 256;

    WalkMask();

    // --- The mask ---
    // Loads the mask resource `name` and its quarter-size copy, the same file under "small\" beside
    // it (MASK\x.tif has MASK\small\x.tif), as raw grey samples. The same name again (exact bytes)
    // does nothing. A missing or unreadable picture leaves that mask empty: nothing of it is walkable.
    // Both resources are released again at once: the mask keeps its own copy of the grey levels (the
    // first sample of a pixel that has several). The blockers are emptied.
    void load(const char* name);
    // A mask given directly (tests and benchmarks): `full` is width x height grey levels, `small`
    // smallWidth x smallHeight. The mask's name becomes empty.
    void setPixels(int32_t width, int32_t height, std::vector<uint8_t> full, int32_t smallWidth,
                   int32_t smallHeight, std::vector<uint8_t> small);
    const char* maskName() const { return m_maskName; }
    const char* smallMaskName() const { return m_smallMaskName; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t smallWidth() const { return m_smallWidth; }
    int32_t smallHeight() const { return m_smallHeight; }

    // SetFocus: f, the depth of one mask unit k, and m. A hero at depth d is drawn at the scale
    // f * m / (d + f), never above 1.
    void setPerspective(float focus, float depthPerUnit, float scaleFactor);
    float focus() const { return m_focus; }
    float depthPerUnit() const { return m_depthPerUnit; }
    float scaleFactor() const { return m_scaleFactor; }

    // --- Questions about points ---
    // The walk weight of a full-mask pixel, 0 when it is a wall, outside the mask or inside a
    // blocker's box.
    int32_t walkable(int32_t x, int32_t y) const;
    // The same on the quarter grid, each blocker's box scaled down to it.
    int32_t walkableCell(int32_t cx, int32_t cy) const;
    // The walkable pixel nearest to (x, y) along 20 rays (angle 0 toward +x, a quarter turn toward
    // +y), looked for from `start` to 1599 pixels out; among equal distances the lower ray wins. True
    // and the point moved there, or false and the point unchanged. With start 0 a walkable point
    // answers itself.
    bool nearestWalkable(int32_t& x, int32_t& y, int32_t start) const;
    // The depth of a hero standing at (x, y): the walk weight there (or at one of the four points 4
    // pixels off diagonally, or at the nearest walkable point) times the depth of a unit.
    float depthAt(int32_t x, int32_t y) const;
    // The drawing scale at (x, y), at most 1.0.
    float scaleAt(int32_t x, int32_t y) const;
    // The drawing scale at a point known to be walkable; -1 when it is not.
    float scaleAtWalkable(int32_t x, int32_t y) const;

    // --- Blockers ---
    // Another hero's footprint at its position, or at the goal of its present walk; the radius is
    // the hero's radius at its drawing scale, times `factor`. Every search and every mask load
    // empties the list.
    void addBlocker(const Hero& hero, float factor);
    void addBlockerAtGoal(const Hero& hero, float factor);
    void addBlocker(const Hero* hero, int32_t x, int32_t y, int32_t radius);
    void clearBlockers() { m_blockers.clear(); }
    int32_t blockerCount() const { return int32_t(m_blockers.size()); }
    const Blocker& blocker(int32_t index) const { return m_blockers[size_t(index)]; }
    // The hero of the first blocker whose box holds (x, y) (|x - bx| < r, |y - by| < r / 3); null for
    // none.
    const Hero* blockerHeroAt(int32_t x, int32_t y) const;

    // --- Search ---
    // The path from the pixel (fromX, fromY) toward (toX, toY): the cells that lead from the goal's
    // cell back to the start's are turned into four points a cell, index 0 next to the goal, with
    // each point's walking direction. Start and goal in one cell or neighbouring cells, an unreachable
    // goal, or a start or goal outside the grid give an empty path. Empties the blockers.
    void findPath(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, WalkPath& path);
    // Stops the hero and gives it the path from its position to (toX, toY); a path that is not empty
    // makes (toX, toY) its goal. Returns the hero.
    Hero& search(Hero& hero, int32_t toX, int32_t toY);

private:
    // After a new mask: the cost grid's size and the walls' template.
    void prepareSearch();
    void growQueue();
    int32_t cellIndex(int32_t cx, int32_t cy) const { return cy * m_smallWidth + cx; }
    bool blockedByFootprint(int32_t x, int32_t y) const;
    bool blockedByScaledFootprint(int32_t cx, int32_t cy) const;

    float m_focus = 0.0f;
    float m_depthPerUnit = 0.0f;
    float m_scaleFactor = 0.0f;
    char m_maskName[kNameBytes] = {};
    char m_smallMaskName[kNameBytes] = {};
    std::vector<uint8_t> m_pixels;      // full mask, one grey level a pixel, rows top first
    std::vector<uint8_t> m_smallPixels; // quarter mask, one a cell
    // One a quarter cell, kUnreached until the search reaches it. 32 bits, so that no path on a mask of
    // any size is too long to be found.
    std::vector<uint32_t> m_cost;
    // What a search's cost grid starts from: 0 for a wall, kUnreached for the rest of the quarter mask.
    std::vector<uint32_t> m_openCells;
    std::vector<PathPoint> m_pathCells; // the backward walk's cells, the goal's neighbour first
    std::vector<int32_t> m_pathCodes;   // their direction codes (each stands for the cell's four points)
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_smallWidth = 0;
    int32_t m_smallHeight = 0;
    std::vector<Blocker> m_blockers;
    // The ring of cells to expand; it doubles when a push fills it.
    std::vector<PathPoint> m_queue;
    size_t m_queueHead = 0; // next to read
    size_t m_queueTail = 0; // next to write
};

} // namespace qm
