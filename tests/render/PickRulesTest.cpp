// The pick's and the visibility selection's rules, without GL.

#include "render/PickRules.h"
#include "data/ParticleRecord.h"

#include <gtest/gtest.h>

namespace {

// The records stand in the order drawn. Each holds the number nearestHit returns and then its
// depth; -1 is expected when nothing is hit.
struct HitCase {
    const char* name;
    std::vector<PickRecord> records;
    bool overflowed;
    int expected;
};

TEST(PickRules, TheSmallestDepthWinsALaterRecordOnlyWhenStrictlySmaller)
{
    // With depths 10, 0, 0 the second record replaces the first, but the third is only equal, so 6
    // stays. In the overflow case 9 would win on depth, yet the flag overrules the records.
    const HitCase cases[] = {
        {"no records", {}, false, -1},
        {"one record", {{7, 100}}, false, 7},
        {"nearer later record", {{3, 500}, {9, 200}}, false, 9},
        {"farther later record", {{3, 200}, {9, 500}}, false, 3},
        {"equal depth: the first drawn", {{3, 200}, {9, 200}}, false, 3},
        {"unsigned compare near the far end", {{1, 0xffffffffu}, {2, 0xfffffffeu}}, false, 2},
        {"depth 0 after others", {{5, 10}, {6, 0}, {7, 0}}, false, 6},
        {"an overflowing buffer is no hit", {{3, 200}, {9, 100}}, true, -1},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(nearestHit(c.records, c.overflowed), c.expected) << c.name;
}

TEST(PickRules, AMarkedOrHiddenParticleTogglesBack)
{
    // Only an unmarked particle takes the mark value. Picking a hidden one to mark it gives
    // unmarked, not marked, so changing from one state to the other takes two picks.
    struct {
        int current, markValue, expected;
    } const table[] = {
        {kUnmarked, kMarked, kMarked}, {kUnmarked, kHidden, kHidden}, {kMarked, kMarked, kUnmarked},
        {kMarked, kHidden, kUnmarked}, {kHidden, kMarked, kUnmarked}, {kHidden, kHidden, kUnmarked},
        {1, kMarked, kUnmarked},  // any state but -1 counts as marked
    };
    for (const auto& row : table)
        EXPECT_EQ(pickedMarkState(row.current, row.markValue), row.expected)
            << row.current << " picked with " << row.markValue;
}

TEST(PickRules, ARegionIsNeverEmptyAndTakesCornersInAnyOrder)
{
    PixelRegion r = regionBetween(30, 40, 10, 20);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 40);
    EXPECT_FALSE(r.whole());
    // Dragged without moving: one pixel.
    r = regionBetween(5, 6, 5, 6);
    // The far edge moves out by one only when both corners share a coordinate: 5 and 5 give 5 to
    // 6, while 10 and 30 above stay 10 to 30.
    EXPECT_EQ(r.right - r.left, 1);
    EXPECT_EQ(r.bottom - r.top, 1);
    EXPECT_EQ(r.left, 5);
    // Zero width only.
    r = regionBetween(5, 6, 5, 60);
    EXPECT_EQ(r.right, 6);
    EXPECT_EQ(r.bottom, 60);
    // A default region means the whole view, so regionBetween must not return an empty one for a
    // plain click.
    EXPECT_TRUE(PixelRegion{}.whole());
}

TEST(PickRules, SelectedParticlesAreHiddenThenMarkedThenFlagged)
{
    // Each call starts unmarked and transparent, so the pair shows just what the options changed.
    auto apply = [](VisibilityOptions o) {
        int state = kUnmarked;
        bool transparent = true;
        applySelection(o, state, transparent);
        return std::make_pair(state, transparent);
    };
    // Default options mark the particle; they do not leave it alone.
    EXPECT_EQ(apply({}), std::make_pair(int(kMarked), true));
    EXPECT_EQ(apply({false, false, true, false}), std::make_pair(int(kHidden), true));
    // Both: marked, since marking comes after hiding.
    EXPECT_EQ(apply({false, true, true, false}), std::make_pair(int(kMarked), true));
    // With marking and hiding both off the state is kept, and the fourth option only clears the
    // transparent flag.
    EXPECT_EQ(apply({false, false, false, true}), std::make_pair(int(kUnmarked), false));
}

}  // namespace
