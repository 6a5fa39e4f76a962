/*
 * Tests of DirtyRectList's merging, in which added rectangles are kept disjoint by dropping,
 * emptying or splitting them. The helpers check that no two live entries overlap and that the
 * entries cover exactly the union of what was added. Entries emptied in place stay in the list, so
 * every helper skips or tolerates empty ones.
 */
#include "media/DirtyRectList.h"

#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

// The product is taken in int64_t, and emptied entries count as zero.
int64_t area(const DirtyRectList& list) {
    int64_t total = 0;
    for (const Rect& r : list)
        total += r.isEmpty() ? 0 : int64_t(r.width()) * r.height();
    return total;
}

void expectDisjoint(const DirtyRectList& list) {
    for (int i = 0; i < list.count(); ++i)
        for (int j = i + 1; j < list.count(); ++j)
            EXPECT_FALSE(!list[i].isEmpty() && !list[j].isEmpty() && list[i].intersects(list[j]))
                << "entries " << i << " and " << j << " overlap";
}

// Every pixel of the union is covered exactly once.
void expectCoversUnionOf(const DirtyRectList& list, const std::vector<Rect>& added) {
    // The check walks a 64 x 64 grid, so it sees only rectangles inside it, as all of these tests'
    // rectangles are.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            bool wanted = false;
            for (const Rect& r : added)
                wanted = wanted || r.contains(x, y);
            int covering = 0;
            for (const Rect& r : list)
                covering += r.contains(x, y) ? 1 : 0;
            ASSERT_EQ(covering, wanted ? 1 : 0) << "pixel " << x << "," << y;
        }
    }
}

TEST(DirtyRectList, ARectangleInsideAnotherIsDropped) {
    DirtyRectList list;
    list.add({0, 0, 20, 20});
    list.add({5, 5, 10, 10});
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list[0], (Rect{0, 0, 20, 20}));
}

TEST(DirtyRectList, ACoveredRectangleIsEmptiedInPlace) {
    DirtyRectList list;
    list.add({5, 5, 10, 10});
    list.add({0, 0, 20, 20});
    ASSERT_EQ(list.count(), 2);
    EXPECT_TRUE(list[0].isEmpty());
    EXPECT_EQ(list[1], (Rect{0, 0, 20, 20}));
}

TEST(DirtyRectList, AOnePixelMoveGivesTheUnionSplitWithoutOverlap) {
    DirtyRectList list;
    // Far edges are excluded: the union spans x 10 to 31 and y 10 to 40, so it is 21 x 30 pixels.
    const Rect before{10, 10, 30, 40}, after{11, 10, 31, 40};
    list.add(before);
    list.add(after);
    expectDisjoint(list);
    expectCoversUnionOf(list, {before, after});
    EXPECT_EQ(area(list), 21 * 30);
    EXPECT_EQ(list[0], (Rect{10, 10, 11, 40}))
        << "the old rectangle keeps only its strip left of the new one";
}

TEST(DirtyRectList, PartialOverlapsSplitIntoTheFourBands) {
    DirtyRectList list;
    const std::vector<Rect> added{
        {0, 0, 40, 40}, {10, 10, 50, 20}, {5, 30, 15, 60}, {0, 0, 40, 3}, {20, 5, 25, 50}};
    for (const Rect& r : added)
        ASSERT_TRUE(list.add(r));
    expectDisjoint(list);
    expectCoversUnionOf(list, added);
}

TEST(DirtyRectList, OverflowIsReportedInsteadOfLosingAreas) {
    DirtyRectList list;
    int i = 0;
    // kCapacity disjoint one-pixel rectangles at even x fill the list. One more cannot fit: add
    // returns false, and overflowed stays set until clear.
    for (; i < DirtyRectList::kCapacity; ++i)
        ASSERT_TRUE(list.add({i * 2, 0, i * 2 + 1, 1}));
    EXPECT_FALSE(list.add({0, 5, 1, 6}));
    EXPECT_TRUE(list.overflowed());
    list.clear();
    EXPECT_TRUE(list.add({0, 0, 1, 1}));
}

} // namespace
} // namespace qm
