#include "world/PassiveZone.h"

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

TEST(PassiveZone, APolygonTooLargeForItsArrayIsLeftEmpty) {
    std::vector<int32_t> values(100, 0);
    values[2] = 50;
    values[4] = 50;
    values[5] = 50;
    values[7] = 50;
    PassiveZone refused("big", values, 0, 1, true);
    EXPECT_EQ(refused.valueCount(), 0);
    EXPECT_FALSE(refused.HitTest(1, 1));

    values.resize(99);
    PassiveZone kept("fits", values, 0, 1, true);
    EXPECT_EQ(kept.valueCount(), 99);
}

} // namespace
} // namespace qm
