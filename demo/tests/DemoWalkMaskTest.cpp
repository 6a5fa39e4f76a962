// The walk masks of the demo's levels as the path search reads them: raw 8-bit grey, the full mask and
// its quarter-size copy agreeing cell by cell, every named place of demo/README.md walkable and
// reachable, and the depths giving the scales that the README's SetFocus values promise.

#include "DemoArchives.h"
#include "media/ImageResource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr uint8_t kWall = 255;
constexpr int32_t kCell = 4;

struct Place {
    const char* name;
    int32_t x, y;
};

struct MaskCase {
    const char* level;
    int32_t width, height;
    float focus, depthPerUnit, scaleFactor; // SetFocus(f, k, m)
    float farScale;                         // on the farthest ground below the first place
    std::vector<Place> places;
};

// The raw mask of a level, read with the picture conversion off as the walk mask reads it.
struct RawMask {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;
    uint8_t at(int32_t x, int32_t y) const { return bytes[size_t(y) * size_t(width) + size_t(x)]; }
};

class DemoWalkMasks : public DemoArchives {
protected:
    static bool readMask(const std::string& name, RawMask& mask) {
        SetSurfaceMode(false);
        auto* picture = static_cast<ImageResource*>(s_store->Get(name));
        const bool ok = picture && picture->kind == ImageKind::Raw && picture->bytesPerPixel == 1;
        if (ok) {
            mask.width = picture->width;
            mask.height = picture->height;
            mask.bytes.assign(picture->raw.get(),
                              picture->raw.get() + size_t(mask.width) * size_t(mask.height));
        }
        s_store->Release(name);
        SetSurfaceMode(true);
        return ok;
    }

    // A level's mask and its quarter-size copy, at the sizes of the level's picture.
    static void readLevel(const MaskCase& c, RawMask& full, RawMask& small) {
        ASSERT_TRUE(readMask(std::string("MASK\\") + c.level + ".TIF", full));
        ASSERT_TRUE(readMask(std::string("MASK\\small\\") + c.level + ".TIF", small));
        ASSERT_EQ(full.width, c.width);
        ASSERT_EQ(full.height, c.height);
        ASSERT_EQ(small.width, c.width / kCell);
        ASSERT_EQ(small.height, c.height / kCell);
    }

    static float scaleAt(const MaskCase& c, uint8_t value) {
        const float depth = float(kWall - value) * c.depthPerUnit;
        return std::min(1.0f, c.focus * (c.scaleFactor / (depth + c.focus)));
    }
};

const std::vector<MaskCase>& maskCases() {
    static const std::vector<MaskCase> cases = {
        {"harbour",
         1600,
         600,
         16.0f,
         0.1f,
         1.3125f,
         0.6f,
         {{"start", 300, 540}, {"door", 570, 500}, {"quay", 1235, 500}, {"headland", 1560, 520}}},
        {"cottage",
         800,
         600,
         27.0f,
         0.1f,
         32.0f / 27.0f,
         0.8f,
         {{"door", 150, 500}, {"table", 372, 500}, {"bed", 694, 500}, {"fire", 548, 460}, {"rug", 300, 560}}},
        {"lighthouse",
         800,
         600,
         9.0f,
         0.1f,
         14.0f / 9.0f,
         0.7f,
         {{"door", 100, 520}, {"foot", 170, 500}, {"half", 438, 300}, {"landing", 724, 148}}},
        {"lamproom",
         800,
         600,
         15.0f,
         0.1f,
         4.0f / 3.0f,
         0.8f,
         {{"hatch", 240, 530}, {"lamp", 400, 500}, {"window", 640, 480}}},
    };
    return cases;
}

// The search walks the quarter-size copy and the hero stands on the full mask: a cell that is wall
// on one and ground on the other would let a hero stop in a wall, or make a walkable place
// unreachable. Walls follow the 4 x 4 grid, and a ground cell holds its block's mean.
TEST_F(DemoWalkMasks, SmallCopyAgreesWithTheFullMaskCellByCell) {
    for (const MaskCase& c : maskCases()) {
        SCOPED_TRACE(c.level);
        RawMask full, small;
        ASSERT_NO_FATAL_FAILURE(readLevel(c, full, small));
        int32_t ground = 0;
        for (int32_t cy = 0; cy < small.height; ++cy) {
            for (int32_t cx = 0; cx < small.width; ++cx) {
                int32_t walls = 0, sum = 0;
                for (int32_t j = 0; j < kCell; ++j) {
                    for (int32_t i = 0; i < kCell; ++i) {
                        const uint8_t value = full.at(kCell * cx + i, kCell * cy + j);
                        walls += value == kWall;
                        sum += value;
                    }
                }
                ASSERT_TRUE(walls == 0 || walls == kCell * kCell) << "cell " << cx << ", " << cy;
                const uint8_t expected = walls ? kWall : uint8_t((sum + kCell * kCell / 2) / (kCell * kCell));
                ASSERT_EQ(small.at(cx, cy), expected) << "cell " << cx << ", " << cy;
                ground += walls == 0;
            }
        }
        EXPECT_GT(ground, 0);
    }
}

// Every place the README names is ground, and every ground cell is reachable from it over the
// search's eight neighbours: no island of ground that a click could aim at and never reach.
TEST_F(DemoWalkMasks, NamedPlacesAreGroundAndAllGroundIsOnePiece) {
    for (const MaskCase& c : maskCases()) {
        SCOPED_TRACE(c.level);
        RawMask full, small;
        ASSERT_NO_FATAL_FAILURE(readLevel(c, full, small));
        for (const Place& place : c.places)
            EXPECT_NE(full.at(place.x, place.y), kWall) << place.name;

        std::vector<uint8_t> seen(small.bytes.size(), 0);
        std::vector<std::pair<int32_t, int32_t>> queue = {{c.places[0].x / kCell, c.places[0].y / kCell}};
        seen[size_t(queue[0].second * small.width + queue[0].first)] = 1;
        while (!queue.empty()) {
            const auto [cx, cy] = queue.back();
            queue.pop_back();
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= small.width || ny >= small.height)
                        continue;
                    const size_t index = size_t(ny * small.width + nx);
                    if (small.bytes[index] == kWall || seen[index])
                        continue;
                    seen[index] = 1;
                    queue.push_back({nx, ny});
                }
            }
        }
        int32_t unreached = 0;
        for (size_t i = 0; i < small.bytes.size(); ++i)
            unreached += small.bytes[i] != kWall && !seen[i];
        EXPECT_EQ(unreached, 0);
    }
}

// Darker is farther: with the level's SetFocus values, a hero is drawn at full size on the row
// nearest the viewer and at the README's far scale on the farthest ground, and never grows as it
// walks away. Its depth rounded is its z, which stays between the interface (4 and less) and the
// sprites behind the ground (20 and more).
TEST_F(DemoWalkMasks, DepthsGiveTheScalesAndDepthsTheReadmePromises) {
    for (const MaskCase& c : maskCases()) {
        SCOPED_TRACE(c.level);
        RawMask full, small;
        ASSERT_NO_FATAL_FAILURE(readLevel(c, full, small));
        const int32_t x = c.places[0].x;
        int32_t farRow = 0;
        while (farRow < c.height && full.at(x, farRow) == kWall)
            ++farRow;
        ASSERT_LT(farRow, c.height);
        EXPECT_NEAR(scaleAt(c, full.at(x, c.height - 1)), 1.0f, 0.001f);
        EXPECT_NEAR(scaleAt(c, full.at(x, farRow)), c.farScale, 0.02f);
        float previous = 0.0f;
        for (int32_t y = farRow; y < c.height; ++y) {
            const uint8_t value = full.at(x, y);
            if (value == kWall)
                continue;
            const float scale = scaleAt(c, value);
            EXPECT_LE(previous, scale) << "row " << y;
            previous = scale;
        }
        for (const uint8_t value : full.bytes) {
            if (value == kWall)
                continue;
            const long z = std::lround(float(kWall - value) * c.depthPerUnit);
            ASSERT_GE(z, 5);
            ASSERT_LE(z, 19);
        }
    }
}

} // namespace
} // namespace qm
