#include "world/WalkMask.h"

#include "media/SceneFixtures.h"
#include "support/CaseNames.h"
#include "support/MediaFixtures.h"
#include "world/HeroFixtures.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// A mask drawn as text, one character a quarter cell: '#' a wall, any other character walkable
// ground of grey `ground`. The full mask repeats every cell as 4 x 4 pixels.
void drawMask(WalkMask& mask, const std::vector<std::string>& rows, uint8_t ground = 0) {
    const int32_t width = int32_t(rows[0].size());
    const int32_t height = int32_t(rows.size());
    std::vector<uint8_t> small;
    std::vector<uint8_t> full(size_t(width) * 4 * size_t(height) * 4);
    for (int32_t cy = 0; cy < height; ++cy) {
        for (int32_t cx = 0; cx < width; ++cx) {
            const uint8_t value = rows[size_t(cy)][size_t(cx)] == '#' ? WalkMask::kWall : ground;
            small.push_back(value);
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 4; ++x)
                    full[size_t((cy * 4 + y) * width * 4 + cx * 4 + x)] = value;
        }
    }
    mask.setPixels(width * 4, height * 4, std::move(full), width, height, std::move(small));
}

// A path is walked one pixel at a time: neighbouring points are at most one pixel apart each way.
bool pointsAreContiguous(const WalkPath& path) {
    for (size_t i = 1; i < path.points.size(); ++i) {
        if (std::abs(path.points[i].x - path.points[i - 1].x) > 1 ||
            std::abs(path.points[i].y - path.points[i - 1].y) > 1)
            return false;
    }
    return true;
}

std::vector<PathPoint> corridorPoints(std::initializer_list<int32_t> xs) {
    std::vector<PathPoint> points;
    for (int32_t x : xs)
        points.push_back(PathPoint{x, 0});
    return points;
}

struct SearchCase {
    const char* what;
    std::vector<std::string> rows;
    PathPoint from;
    PathPoint to;
    std::vector<PathPoint> expected; // empty: no path
};

class WalkMaskSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(WalkMaskSearch, FindsTheHandCheckedPath) {
    const SearchCase& c = GetParam();
    WalkMask mask;
    drawMask(mask, c.rows);
    WalkPath path;
    mask.findPath(c.from.x, c.from.y, c.to.x, c.to.y, path);
    EXPECT_EQ(path.points, c.expected);
    EXPECT_EQ(path.directions.size(), path.points.size());
}

INSTANTIATE_TEST_SUITE_P(
    Grids, WalkMaskSearch,
    testing::Values(SearchCase{"start and goal in one cell", {"...."}, {1, 1}, {3, 2}, {}},
                    SearchCase{"neighbouring cells", {"...."}, {1, 1}, {5, 1}, {}},
                    SearchCase{"diagonal neighbours", {"....", "...."}, {1, 1}, {5, 5}, {}},
                    // The walk back from the goal's cell (3, 0): (2, 0), (1, 0), (0, 0); the goal's cell
                    // itself is not walked into, and index 0 is the end of the walk.
                    SearchCase{
                        "Corridor", {"....."}, {1, 1}, {13, 1}, corridorPoints({8, 7, 6, 5, 4, 3, 2, 1})},
                    SearchCase{"goal on a wall", {"..#.."}, {1, 1}, {9, 1}, {}},
                    SearchCase{"goal behind a wall", {"..#.."}, {1, 1}, {17, 1}, {}},
                    SearchCase{"goal outside the grid", {"....."}, {1, 1}, {40, 1}, {}},
                    SearchCase{"goal left of the grid", {"....."}, {9, 1}, {-9, 1}, {}},
                    SearchCase{"start outside the grid", {"....."}, {40, 1}, {1, 1}, {}}),
    NameFromWhat());

TEST(WalkMask, APathGoesThroughTheOneGapOfAWall) {
    WalkMask mask;
    drawMask(mask, {".......", ".......", "#####.#", ".......", "......."});
    WalkPath path;
    mask.findPath(1, 1, 1, 17, path);
    ASSERT_GT(path.length(), 0);
    EXPECT_TRUE(pointsAreContiguous(path));
    // Every fourth point is a cell of the walk (the points between two cells may cut a corner).
    bool throughGap = false;
    for (size_t i = 0; i < path.points.size(); i += 4) {
        const PathPoint cell{path.points[i].x / 4, path.points[i].y / 4};
        EXPECT_NE(mask.walkableCell(cell.x, cell.y), 0) << cell.x << "," << cell.y;
        throughGap = throughGap || (cell.x == 5 && cell.y == 2);
    }
    EXPECT_TRUE(throughGap);
    // The walk ends in a neighbour of the goal's cell (0, 4).
    const PathPoint end{path.points.front().x / 4, path.points.front().y / 4};
    EXPECT_EQ(std::max(std::abs(end.x), std::abs(end.y - 4)), 1);
}

TEST(WalkMask, AOneCellZigZagKeepsOneDirectionAndALongerRunChangesIt) {
    WalkMask mask;
    // A corridor one cell wide that goes straight, diagonal, straight, diagonal, straight: the walk
    // back gives four entries of each code in turn, and each run of four keeps the first code.
    drawMask(mask, {"..####", "##..##", "####.."});
    WalkPath path;
    mask.findPath(1, 1, 4 * 5 + 1, 4 * 2 + 1, path);
    ASSERT_EQ(path.length(), 16);
    EXPECT_TRUE(pointsAreContiguous(path));
    EXPECT_EQ(path.directions, std::vector<int32_t>(16, 0));

    // One straight cell next to the goal, then two diagonal ones: eight entries of one code are a new
    // direction.
    drawMask(mask, {"..###", "##.##", "###.."});
    mask.findPath(1, 1, 4 * 4 + 1, 4 * 2 + 1, path);
    ASSERT_EQ(path.length(), 12);
    EXPECT_EQ(path.directions, (std::vector<int32_t>{0, 0, 0, 0, 7, 7, 7, 7, 7, 7, 7, 7}));
}

TEST(WalkMask, ALongMazePathOnAGridLargerThanTheFirstBuffersIsFoundWhole) {
    // A serpentine maze of 120000 cells: the path crosses every corridor, far longer than the first
    // ring of 2000 cells and the first 2000 path cells.
    const int32_t width = 400;
    const int32_t height = 300;
    std::vector<std::string> rows(size_t(height), std::string(size_t(width), '.'));
    for (int32_t y = 1; y < height; y += 2) {
        rows[size_t(y)].assign(size_t(width), '#');
        rows[size_t(y)][size_t((y / 2) % 2 == 0 ? width - 1 : 0)] = '.';
    }
    WalkMask mask;
    drawMask(mask, rows);
    WalkPath path;
    mask.findPath(1, 1, 1, (height - 1) * 4 + 1, path);
    ASSERT_GT(path.length(), 0);
    EXPECT_TRUE(pointsAreContiguous(path));
    // Every corridor is walked from end to end.
    EXPECT_GE(path.length(), (height / 2) * (width - 2) * 4);
}

struct BlockerCase {
    std::string name;
    int32_t x;
    int32_t y;
    bool blocked;
};

TEST(WalkMask, ABlockerHidesABoxOnBothMasks) {
    WalkMask mask;
    drawMask(mask, std::vector<std::string>(30, std::string(30, '.')));
    mask.addBlocker(nullptr, 40, 40, 12); // |x - 40| < 12, |y - 40| < 4
    for (const BlockerCase& c :
         {BlockerCase{"Centre", 40, 40, true}, BlockerCase{"LeftEdgeInside", 29, 40, true},
          BlockerCase{"LeftEdgeOutside", 28, 40, false}, BlockerCase{"RightEdgeInside", 51, 43, true},
          BlockerCase{"RightEdgeOutside", 52, 40, false}, BlockerCase{"TopInside", 40, 37, true},
          BlockerCase{"TopOutside", 40, 36, false}, BlockerCase{"BottomOutside", 40, 44, false}})
        EXPECT_EQ(mask.walkable(c.x, c.y) == 0, c.blocked) << c.name;
    // On the quarter grid: |cx - 10| < 3, |cy - 10| < 1.
    for (const BlockerCase& c :
         {BlockerCase{"Cell", 10, 10, true}, BlockerCase{"CellLeft", 8, 10, true},
          BlockerCase{"CellRight", 12, 10, true}, BlockerCase{"CellBeyond", 13, 10, false},
          BlockerCase{"CellAbove", 10, 9, false}})
        EXPECT_EQ(mask.walkableCell(c.x, c.y) == 0, c.blocked) << c.name;

    // A search walks round the box and empties the list.
    WalkPath path;
    mask.findPath(40, 20, 40, 60, path);
    ASSERT_GT(path.length(), 0);
    for (const PathPoint& point : path.points)
        EXPECT_FALSE(std::abs(point.x / 4 - 10) < 3 && point.y / 4 == 10) << point.x << "," << point.y;
    EXPECT_EQ(mask.blockerCount(), 0);
    EXPECT_NE(mask.walkable(40, 40), 0);
}

struct NearestCase {
    std::string name;
    std::vector<PathPoint> ground; // the only walkable pixels of a wall 1700 pixels wide
    PathPoint from;
    int32_t start;
    bool found;
    PathPoint expected;
};

TEST(WalkMask, TheNearestWalkablePointLiesAlongTwentyRays) {
    const int32_t width = 1700;
    const int32_t height = 16;
    for (const NearestCase& c : {
             NearestCase{"WalkableAnswersItself", {{14, 2}}, {14, 2}, 0, true, {14, 2}},
             // Both 4 pixels away, toward +x (ray 0) and toward +y (ray 5): the lower ray wins.
             NearestCase{"EqualDistancesTakeTheLowerRay", {{10, 12}, {14, 8}}, {10, 8}, 0, true, {14, 8}},
             NearestCase{"TheCloserOfTwo", {{10, 12}, {15, 8}}, {10, 8}, 0, true, {10, 12}},
             NearestCase{"StartBeyondTheNearest", {{14, 2}, {1599, 2}}, {0, 2}, 15, true, {1599, 2}},
             NearestCase{"TheLastPixelOfARay", {{1599, 2}}, {0, 2}, 0, true, {1599, 2}},
             NearestCase{"BeyondTheRays", {{1600, 2}}, {0, 2}, 0, false, {}},
         }) {
        std::vector<uint8_t> full(size_t(width) * height, WalkMask::kWall);
        for (const PathPoint& ground : c.ground)
            full[size_t(ground.y * width + ground.x)] = 0;
        WalkMask mask;
        mask.setPixels(width, height, full, 1, 1, {0});
        PathPoint point = c.from;
        EXPECT_EQ(mask.nearestWalkable(point.x, point.y, c.start), c.found) << c.name;
        EXPECT_EQ(point, c.found ? c.expected : c.from) << c.name;
    }
}

struct PerspectiveCase {
    std::string name;
    uint8_t grey; // the mask's value under the hero
    float focus;
    float depthPerUnit;
    float scaleFactor;
    float depth;
    float scale;
};

TEST(WalkMask, DepthAndScaleFollowTheGreyLevelAndThePerspective) {
    for (const PerspectiveCase& c : {
             // weight 255 - grey; depth = weight x k; scale = f x m / (depth + f), at most 1.
             PerspectiveCase{"Far", 155, 100.0f, 1.0f, 1.0f, 100.0f, 0.5f},
             PerspectiveCase{"Near", 235, 100.0f, 1.0f, 1.0f, 20.0f, 100.0f / 120.0f},
             PerspectiveCase{"Deeper", 155, 100.0f, 3.0f, 1.0f, 300.0f, 0.25f},
             PerspectiveCase{"CappedAtOne", 235, 100.0f, 1.0f, 2.0f, 20.0f, 1.0f},
             PerspectiveCase{"NoPerspectiveIsFullSize", 155, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
         }) {
        WalkMask mask;
        drawMask(mask, {"....", "...."}, c.grey);
        mask.setPerspective(c.focus, c.depthPerUnit, c.scaleFactor);
        EXPECT_FLOAT_EQ(mask.depthAt(5, 5), c.depth) << c.name;
        EXPECT_FLOAT_EQ(mask.scaleAt(5, 5), c.scale) << c.name;
        EXPECT_FLOAT_EQ(mask.scaleAtWalkable(5, 5), c.scale) << c.name;
    }
    // A hero on a wall takes the depth of the ground 4 pixels off diagonally, or of the nearest.
    WalkMask mask;
    drawMask(mask, {"#...", "...."}, 155);
    mask.setPerspective(100.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(mask.depthAt(1, 1), 100.0f);
    EXPECT_FLOAT_EQ(mask.scaleAtWalkable(1, 1), -1.0f);
}

// --- Masks read from the resource store ---

// The same values stored as the indices of a palette picture whose colours say nothing of them.
std::string paletteTiff(int32_t width, int32_t height, const std::vector<uint8_t>& values) {
    TiffFixture fixture;
    fixture.width = uint32_t(width);
    fixture.height = uint32_t(height);
    fixture.samplesPerPixel = 1;
    fixture.photometric = 3;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            fixture.colourMap.push_back(uint16_t(((i * 37 + c * 91) % 256) * 257));
    const std::vector<uint8_t> bytes = MakeTiff(fixture, values);
    return std::string(bytes.begin(), bytes.end());
}

// A room of 32 x 24 pixels with a wall across it but for a gap, and its depth growing downward.
std::vector<uint8_t> roomValues(int32_t width, int32_t height, int32_t scale) {
    std::vector<uint8_t> values;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            values.push_back(y == 12 / scale && x != 24 / scale ? WalkMask::kWall
                                                                : uint8_t(200 - y * scale * 4));
    return values;
}

TEST(WalkMask, GreyAndPaletteMasksFromTheStoreWalkAlike) {
    SceneGame game({{"MASK/grey.tif", GreyTiff(32, 24, roomValues(32, 24, 1))},
                    {"MASK/small/grey.tif", GreyTiff(8, 6, roomValues(8, 6, 4))},
                    {"MASK/palette.tif", paletteTiff(32, 24, roomValues(32, 24, 1))},
                    {"MASK/small/palette.tif", paletteTiff(8, 6, roomValues(8, 6, 4))}});
    WalkMask grey;
    grey.load("MASK\\grey.tif");
    EXPECT_STREQ(grey.smallMaskName(), "MASK\\small\\grey.tif");
    WalkMask palette;
    palette.load("MASK\\palette.tif");
    ASSERT_EQ(grey.width(), 32);
    ASSERT_EQ(grey.smallWidth(), 8);
    ASSERT_EQ(palette.width(), 32);
    ASSERT_EQ(palette.smallWidth(), 8);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(grey.walkable(x, y), palette.walkable(x, y)) << x << "," << y;
    EXPECT_EQ(grey.walkable(3, 3), 255 - (200 - 3 * 4));
    WalkPath greyPath;
    WalkPath palettePath;
    grey.findPath(1, 1, 1, 21, greyPath);
    palette.findPath(1, 1, 1, 21, palettePath);
    EXPECT_GT(greyPath.length(), 0);
    EXPECT_EQ(greyPath.points, palettePath.points);
    EXPECT_EQ(greyPath.directions, palettePath.directions);

    // Nothing stays cached: the display can still take the picture as a surface.
    EXPECT_EQ(game.store().entry(game.store().find("MASK\\grey.tif")).cached, nullptr);
}

TEST(WalkMask, AMissingMaskHasNoWalkablePoint) {
    SceneGame game({{"MASK/only.tif", GreyTiff(16, 16, std::vector<uint8_t>(256, 0))}});
    WalkMask mask;
    mask.load("MASK\\none.tif");
    EXPECT_EQ(mask.width(), 0);
    EXPECT_EQ(mask.walkable(0, 0), 0);
    int32_t x = 3;
    int32_t y = 3;
    EXPECT_FALSE(mask.nearestWalkable(x, y, 0));

    // The full mask without its search copy: points are walkable, but no path is found.
    mask.load("MASK\\only.tif");
    EXPECT_NE(mask.walkable(15, 15), 0);
    EXPECT_EQ(mask.walkable(16, 15), 0) << "nothing outside the mask's pixels";
    WalkPath path;
    mask.findPath(1, 1, 14, 14, path);
    EXPECT_EQ(path.length(), 0);
}

} // namespace
} // namespace qm::test
