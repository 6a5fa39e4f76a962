#include "world/PassiveZone.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

// A square with a notch cut up to (5, 5) from its bottom edge:
//   (0,0) ---------- (10,0)
//     |                 |
//     |       (5,5)     |
//     |      /     \    |
//   (0,10)          (10,10)
TEST(PassiveZone, PointsLevelWithAVertexAreCountedOnce) {
    const std::vector<int32_t> notch = {0, 0, 10, 0, 10, 10, 5, 5, 0, 10};
    PassiveZone zone("boat", notch, 0, 1, true);
    struct Case {
        int32_t x, y;
        bool inside;
    };
    const Case cases[] = {
        {2, 5, true},                 // level with the notch's apex
        {7, 5, true},                 // level with it on the other side
        {5, 7, false},                // inside the notch
        {1, 8, true},                 // beside the notch
        {12, 5, false},               // level with the apex, outside
        {-1, 5, false}, {5, 0, true}, // level with the top vertices: tested one row lower
        {5, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zone.HitTest(c.x, c.y), c.inside) << c.x << ", " << c.y;

    // A diamond whose side vertices are level with the point.
    PassiveZone diamond("diamond", std::vector<int32_t>{5, 0, 10, 5, 5, 10, 0, 5}, 0, 1, true);
    EXPECT_TRUE(diamond.HitTest(3, 5));
    EXPECT_FALSE(diamond.HitTest(11, 5));

    zone.Hide();
    EXPECT_FALSE(zone.HitTest(2, 8));
}

// A polygon has as many values as the script gives (a fine outline takes hundreds), up to a bound
// that only a damaged saved record would reach.
TEST(PassiveZone, PolygonsOfAnySizeAreKept) {
    // A 100-sided polygon around (500, 500), radius 100 (200 values).
    std::vector<int32_t> values;
    for (int k = 0; k < 100; ++k) {
        const double angle = k * 2 * 3.14159265358979 / 100;
        values.push_back(500 + int32_t(std::lround(100 * std::cos(angle))));
        values.push_back(500 + int32_t(std::lround(100 * std::sin(angle))));
    }
    PassiveZone round("round", values, 0, 1, true);
    EXPECT_EQ(round.valueCount(), 200);
    EXPECT_TRUE(round.HitTest(500, 500));
    EXPECT_TRUE(round.HitTest(590, 500));
    EXPECT_FALSE(round.HitTest(640, 500));
    EXPECT_FALSE(round.HitTest(575, 575)) << "outside, between two vertices";

    std::vector<int32_t> huge(size_t(PassiveZone::kMaxValues) + 1, 0);
    PassiveZone refused("huge", huge, 0, 1, true);
    EXPECT_EQ(refused.valueCount(), 0);
    EXPECT_FALSE(refused.HitTest(0, 0));
}

} // namespace
} // namespace qm
