#include "world/WalkMask.h"

#include "app/Runtime.h"
#include "media/ImageResource.h"
#include "media/ResourceManager.h"
#include "platform/FixedText.h"
#include "world/Hero.h"
#include "world/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qm {
namespace {

// The grey levels of a mask picture, read raw: the first sample of every pixel. A picture cached in
// the display's form (someone asked for the name as a background) is decoded again raw. Nothing
// stays cached afterwards.
void readMaskPicture(const char* name, int32_t& width, int32_t& height, std::vector<uint8_t>& pixels) {
    width = 0;
    height = 0;
    pixels.clear();
    if (!g_resources)
        return;
    const bool surfaceMode = SurfaceMode;
    SetSurfaceMode(false);
    auto* image = static_cast<ImageResource*>(g_resources->Get(name));
    if (image && image->kind != ImageKind::Raw) {
        g_resources->Release(name);
        image = static_cast<ImageResource*>(g_resources->Get(name));
    }
    SetSurfaceMode(surfaceMode);
    if (image && image->kind == ImageKind::Raw && image->raw && image->bytesPerPixel > 0 &&
        image->width > 0 && image->height > 0) {
        const size_t count = size_t(image->width) * size_t(image->height);
        const size_t stride = size_t(image->bytesPerPixel);
        pixels.resize(count);
        const uint8_t* in = image->raw.get();
        for (size_t i = 0; i < count; ++i)
            pixels[i] = in[i * stride];
        width = image->width;
        height = image->height;
    }
    if (image)
        g_resources->Release(name);
}

// The radius a hero's footprint takes: its radius at its drawing scale, rounded, times the factor,
// rounded again.
int32_t footprintRadius(const Hero& hero, float factor) {
    const float scaled = std::floor(float(hero.radius()) * hero.scale() + 0.5f);
    return RoundHalfUp(double(scaled * factor));
}

} // namespace

WalkMask::WalkMask() {
    m_cost.resize(kInitialCells, kUnreached);
    m_queue.resize(kInitialQueue);
    m_pathCells.reserve(kInitialPathCells);
    m_pathCodes.reserve(kInitialPathCells);
}

// --- The mask ---

void WalkMask::load(const char* name) {
    if (!name)
        name = "";
    if (std::strcmp(name, m_maskName) == 0)
        return;
    CopyToField(m_maskName, sizeof m_maskName, name);
    // The search copy lies in the folder "small" beside the mask: MASK\x.tif -> MASK\small\x.tif.
    const std::string full = m_maskName;
    const size_t slash = full.rfind('\\');
    const std::string folder = slash == std::string::npos ? "" : full.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? full : full.substr(slash + 1);
    CopyToField(m_smallMaskName, sizeof m_smallMaskName, folder + "small\\" + file);

    readMaskPicture(m_maskName, m_width, m_height, m_pixels);
    readMaskPicture(m_smallMaskName, m_smallWidth, m_smallHeight, m_smallPixels);
    prepareSearch();
}

void WalkMask::setPixels(int32_t width, int32_t height, std::vector<uint8_t> full, int32_t smallWidth,
                         int32_t smallHeight, std::vector<uint8_t> small) {
    m_maskName[0] = '\0';
    m_smallMaskName[0] = '\0';
    const bool fullFits = width > 0 && height > 0 && full.size() == size_t(width) * size_t(height);
    const bool smallFits =
        smallWidth > 0 && smallHeight > 0 && small.size() == size_t(smallWidth) * size_t(smallHeight);
    m_width = fullFits ? width : 0;
    m_height = fullFits ? height : 0;
    m_pixels = fullFits ? std::move(full) : std::vector<uint8_t>{};
    m_smallWidth = smallFits ? smallWidth : 0;
    m_smallHeight = smallFits ? smallHeight : 0;
    m_smallPixels = smallFits ? std::move(small) : std::vector<uint8_t>{};
    prepareSearch();
}

void WalkMask::prepareSearch() {
    if (m_cost.size() < m_smallPixels.size())
        m_cost.resize(m_smallPixels.size(), kUnreached);
    m_openCells.resize(m_smallPixels.size());
    for (size_t i = 0; i < m_smallPixels.size(); ++i)
        m_openCells[i] = m_smallPixels[i] == kWall ? 0 : kUnreached;
    m_blockers.clear();
}

void WalkMask::setPerspective(float focus, float depthPerUnit, float scaleFactor) {
    m_focus = focus;
    m_depthPerUnit = depthPerUnit;
    m_scaleFactor = scaleFactor;
}

// --- Questions about points ---

bool WalkMask::blockedByFootprint(int32_t x, int32_t y) const {
    for (const Blocker& b : m_blockers) {
        if (std::abs(int64_t(x) - b.x) < b.radius && std::abs(int64_t(y) - b.y) < b.radius / 3)
            return true;
    }
    return false;
}

bool WalkMask::blockedByScaledFootprint(int32_t cx, int32_t cy) const {
    for (const Blocker& b : m_blockers) {
        const int32_t r = b.radius / 4;
        if (std::abs(int64_t(cx) - b.x / 4) < r && std::abs(int64_t(cy) - b.y / 4) < r / 3)
            return true;
    }
    return false;
}

int32_t WalkMask::walkable(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const uint8_t value = m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
    if (value == kWall || blockedByFootprint(x, y))
        return 0;
    return 255 - value;
}

int32_t WalkMask::walkableCell(int32_t cx, int32_t cy) const {
    if (cx < 0 || cy < 0 || cx >= m_smallWidth || cy >= m_smallHeight)
        return 0;
    const uint8_t value = m_smallPixels[size_t(cellIndex(cx, cy))];
    if (value == kWall || blockedByScaledFootprint(cx, cy))
        return 0;
    return 255 - value;
}

bool WalkMask::nearestWalkable(int32_t& x, int32_t& y, int32_t start) const {
    int32_t best = 3200;
    int32_t bestX = x;
    int32_t bestY = y;
    for (int32_t ray = 0; ray < kRays; ++ray) {
        const double angle = ray * 0.3141592653589793;
        const float c = float(std::cos(angle));
        const float s = float(std::sin(angle));
        for (int32_t j = std::max(start, 0); j < kRayLength; ++j) {
            const double px = std::floor(double(float(j) * c + float(x)) + 0.5);
            const double py = std::floor(double(float(j) * s + float(y)) + 0.5);
            if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX)
                break;
            if (walkable(int32_t(px), int32_t(py)) == 0)
                continue;
            if (j < best) {
                best = j;
                bestX = int32_t(px);
                bestY = int32_t(py);
            }
            break;
        }
    }
    if (best > 3199)
        return false;
    x = bestX;
    y = bestY;
    return true;
}

float WalkMask::depthAt(int32_t x, int32_t y) const {
    int32_t weight = walkable(x, y);
    static constexpr std::array<GridStep, 4> kAround = {GridStep{4, 4}, GridStep{-4, 4}, GridStep{4, -4},
                                                        GridStep{-4, -4}};
    for (size_t i = 0; i < kAround.size() && weight == 0; ++i)
        weight = walkable(x + kAround[i].dx, y + kAround[i].dy);
    if (weight == 0) {
        int32_t nx = x;
        int32_t ny = y;
        if (nearestWalkable(nx, ny, 0))
            weight = walkable(nx, ny);
    }
    return float(weight) * m_depthPerUnit;
}

float WalkMask::scaleAt(int32_t x, int32_t y) const {
    const float depth = depthAt(x, y);
    const float scale = m_focus * (m_scaleFactor / (depth + m_focus));
    // Without a perspective (0 / 0) the answer is not a number, and full size.
    return scale <= 1.0f ? scale : 1.0f;
}

float WalkMask::scaleAtWalkable(int32_t x, int32_t y) const {
    const int32_t weight = walkable(x, y);
    if (weight == 0)
        return -1.0f;
    const float depth = float(weight) * m_depthPerUnit;
    if (depth == -1.0f)
        return -1.0f;
    const float scale = m_focus * (m_scaleFactor / (depth + m_focus));
    return scale <= 1.0f ? scale : 1.0f;
}

// --- Blockers ---

void WalkMask::addBlocker(const Hero& hero, float factor) {
    const PathPoint at = hero.position();
    addBlocker(&hero, at.x, at.y, footprintRadius(hero, factor));
}

void WalkMask::addBlockerAtGoal(const Hero& hero, float factor) {
    addBlocker(&hero, hero.goalX(), hero.goalY(), footprintRadius(hero, factor));
}

void WalkMask::addBlocker(const Hero* hero, int32_t x, int32_t y, int32_t radius) {
    m_blockers.push_back(Blocker{hero, x, y, radius});
}

const Hero* WalkMask::blockerHeroAt(int32_t x, int32_t y) const {
    for (const Blocker& b : m_blockers) {
        if (std::abs(int64_t(x) - b.x) < b.radius && std::abs(int64_t(y) - b.y) < b.radius / 3)
            return b.hero;
    }
    return nullptr;
}

// --- Search ---

void WalkMask::growQueue() {
    // Full: the tail has met the head. The cells keep their order, from the head on.
    std::vector<PathPoint> larger(m_queue.size() * 2);
    const size_t count = m_queue.size();
    for (size_t i = 0; i < count; ++i)
        larger[i] = m_queue[(m_queueHead + i) & (count - 1)];
    m_queue = std::move(larger);
    m_queueHead = 0;
    m_queueTail = count;
}

void WalkMask::findPath(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, WalkPath& path) {
    path.clear();
    m_pathCells.clear();
    m_pathCodes.clear();
    const int32_t startX = fromX / 4;
    const int32_t startY = fromY / 4;
    const int32_t goalX = toX / 4;
    const int32_t goalY = toY / 4;
    const auto inGrid = [this](int32_t cx, int32_t cy) {
        return cx >= 0 && cy >= 0 && cx < m_smallWidth && cy < m_smallHeight;
    };
    // A cell whose eight neighbours all lie in the grid.
    const auto isInside = [this](int32_t cx, int32_t cy) {
        return uint32_t(cx - 1) < uint32_t(m_smallWidth - 2) &&
               uint32_t(cy - 1) < uint32_t(m_smallHeight - 2);
    };
    if (!inGrid(startX, startY) || !inGrid(goalX, goalY)) {
        m_blockers.clear();
        return;
    }

    // Breadth-first relaxation from the start until the goal comes out of the queue; a cell is queued
    // again whenever a cheaper way to it turns up. The cost grid holds cost + 1 for every cell reached,
    // kUnreached for walkable cells not reached yet, and 0 for cells that are not walkable (walls, and
    // the cells under the blockers' scaled footprints): no cost is ever below 0, so those are never
    // queued, and the search asks nothing else of a neighbour.
    const int32_t width = m_smallWidth;
    const int32_t height = m_smallHeight;
    const size_t cells = size_t(width) * size_t(height);
    uint32_t* cost = m_cost.data();
    std::copy_n(m_openCells.begin(), cells, m_cost.begin());
    for (const Blocker& b : m_blockers) {
        const int32_t r = b.radius / 4;
        const int32_t bx = b.x / 4;
        const int32_t by = b.y / 4;
        for (int32_t cy = std::max(by - r / 3 + 1, 0); cy <= std::min(by + r / 3 - 1, height - 1); ++cy)
            for (int32_t cx = std::max(bx - r + 1, 0); cx <= std::min(bx + r - 1, width - 1); ++cx)
                cost[size_t(cellIndex(cx, cy))] = 0;
    }
    // The start is queued whatever lies under it, so that a hero standing in a wall can walk out.
    cost[size_t(cellIndex(startX, startY))] = 1;
    PathPoint* queue = m_queue.data();
    size_t wrap = m_queue.size() - 1; // the ring's size is a power of two
    size_t head = 0;
    size_t tail = 0;
    queue[tail++] = PathPoint{startX, startY};
    while (head != tail) {
        const PathPoint at = queue[head];
        head = (head + 1) & wrap;
        if (at.x == goalX && at.y == goalY)
            break;
        uint32_t* const here = cost + cellIndex(at.x, at.y);
        const bool inside = isInside(at.x, at.y);
        const auto visit = [&](int32_t dx, int32_t dy, uint32_t step) {
            if (!inside && !inGrid(at.x + dx, at.y + dy))
                return;
            uint32_t& known = here[ptrdiff_t(dy) * width + dx];
            const uint32_t value = *here + step;
            if (value >= known)
                return;
            known = value;
            queue[tail] = PathPoint{at.x + dx, at.y + dy};
            tail = (tail + 1) & wrap;
            if (tail == head) {
                m_queueHead = head;
                m_queueTail = tail;
                growQueue();
                queue = m_queue.data();
                wrap = m_queue.size() - 1;
                head = m_queueHead;
                tail = m_queueTail;
            }
        };
        // The four straight steps (cost 2), then the diagonals (cost 3), in the order they are queued.
        visit(0, 1, 2);
        visit(0, -1, 2);
        visit(1, 0, 2);
        visit(-1, 0, 2);
        visit(1, 1, 3);
        visit(1, -1, 3);
        visit(-1, -1, 3);
        visit(-1, 1, 3);
    }
    m_queueHead = head;
    m_queueTail = tail;

    // The walk back from the goal: at each cell, the neighbour of the lowest cost (the first of equal
    // ones) in this order, stored with the code of the step from the cell to it. Costs fall strictly
    // along the way, so it ends at the start, the one cell of cost 0; the bound only guards the loop.
    // Read as cost + 1 - 1, a cell that is not walkable (0) wraps round to the largest value, above
    // any cell reached.
    static constexpr std::array<int32_t, 8> kBackOrder = {2, 6, 4, 0, 3, 1, 5, 7};
    std::array<ptrdiff_t, 8> back{};
    for (size_t i = 0; i < back.size(); ++i)
        back[i] =
            ptrdiff_t(kGridSteps[size_t(kBackOrder[i])].dy) * width + kGridSteps[size_t(kBackOrder[i])].dx;
    constexpr uint32_t kNoWay = kUnreached - 1; // from here on: never reached, or not walkable
    const uint32_t goalCost = cost[size_t(cellIndex(goalX, goalY))];
    if (goalCost != 0 && goalCost != kUnreached) {
        int32_t cx = goalX;
        int32_t cy = goalY;
        for (size_t steps = 0; !(cx == startX && cy == startY) && steps < cells; ++steps) {
            const uint32_t* here = cost + cellIndex(cx, cy);
            std::array<uint32_t, 8> around{};
            if (isInside(cx, cy)) {
                around = {here[back[0]] - 1, here[back[1]] - 1, here[back[2]] - 1, here[back[3]] - 1,
                          here[back[4]] - 1, here[back[5]] - 1, here[back[6]] - 1, here[back[7]] - 1};
            } else {
                for (size_t i = 0; i < around.size(); ++i) {
                    const bool there = inGrid(cx + kGridSteps[size_t(kBackOrder[i])].dx,
                                              cy + kGridSteps[size_t(kBackOrder[i])].dy);
                    around[i] = there ? here[back[i]] - 1 : kNoWay;
                }
            }
            // The lowest, the earlier of equal ones, found pairwise: which neighbour wins follows no
            // pattern, so no branch is taken on it.
            const auto lower = [&around](size_t first, size_t second) {
                return around[second] < around[first] ? second : first;
            };
            const size_t best = lower(lower(lower(0, 1), lower(2, 3)), lower(lower(4, 5), lower(6, 7)));
            if (around[best] >= kNoWay)
                break;
            const int32_t code = kBackOrder[best];
            cx += kGridSteps[size_t(code)].dx;
            cy += kGridSteps[size_t(code)].dy;
            m_pathCells.push_back(PathPoint{cx, cy});
            m_pathCodes.push_back(code);
        }
        if (!(cx == startX && cy == startY)) {
            m_pathCells.clear();
            m_pathCodes.clear();
        }
    }

    // Four points a cell step, one a pixel, from each cell toward the next one nearer the start.
    const size_t count = m_pathCells.size();
    if (count >= 2) {
        path.points.resize((count - 1) * 4);
        for (size_t k = 0; k + 1 < count; ++k) {
            const int32_t m = m_pathCells[k].x;
            const int32_t t = m_pathCells[k].y;
            const int32_t h = m_pathCells[k + 1].x;
            const int32_t o = m_pathCells[k + 1].y;
            PathPoint* four = &path.points[4 * k];
            four[0] = PathPoint{4 * m, 4 * t};
            four[1] = PathPoint{3 * m + h, 3 * t + o};
            four[2] = PathPoint{2 * (m + h), 2 * (t + o)};
            four[3] = PathPoint{m + 3 * h, t + 3 * o};
        }
        // Direction smoothing, over the codes of the first count - 1 cells, four points each: a turn
        // that lasts one cell (four points) keeps the direction walked before it; a run of two cells
        // or more (more than six points) sets a new one.
        path.directions.resize(path.points.size());
        int32_t current = -1;
        for (size_t run = 0; run + 1 < count;) {
            size_t end = run;
            while (end + 1 < count && m_pathCodes[end] == m_pathCodes[run])
                ++end;
            if (4 * (end - run) > 6 || current < 0)
                current = m_pathCodes[run];
            std::fill(path.directions.begin() + ptrdiff_t(4 * run),
                      path.directions.begin() + ptrdiff_t(4 * end), current);
            run = end;
        }
    }
    m_blockers.clear();
}

Hero& WalkMask::search(Hero& hero, int32_t toX, int32_t toY) {
    hero.Stop();
    const PathPoint from = hero.position();
    findPath(from.x, from.y, toX, toY, hero.path());
    if (hero.path().length() > 0)
        hero.setGoal(toX, toY);
    return hero;
}

} // namespace qm
