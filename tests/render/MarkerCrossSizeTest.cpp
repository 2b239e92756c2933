// How long a run's marker crosses are: half its particle spacing, else the
// fixed size; the bundled example keeps the size it always had.

#include "data/TestFiles.h"
#include "render/MarkerCrosses.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(MarkerCrossSize, HalfTheSpacingElseTheFixedSize)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr float kFloatMax = std::numeric_limits<float>::max();
    struct Case {
        double spacing;
        float expected;
    } cases[] = {
        {1e-3, 5e-4f},
        {0.01, 0.005f},
        {1e3, 500.0f},
        // Unknown or unusable: the fixed size, never 0, NaN or infinity.
        {0, kMarkerCrossHalfLength},
        {-1, kMarkerCrossHalfLength},
        {std::nan(""), kMarkerCrossHalfLength},
        {kInf, kMarkerCrossHalfLength},
        {1e-60, kMarkerCrossHalfLength},  // no float above 0
        {1e60, kFloatMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        EXPECT_FLOAT_EQ(markerCrossHalfLength(c.spacing), c.expected);
    }
}

TEST(MarkerCrossSize, EveryArmIsTwiceTheHalfLength)
{
    MarkerCrosses crosses;
    const float turned[4] = {30, 0.2f, 0.3f, 0.9f};
    crosses.add({1000, 2000, 3000}, turned, {1, 1, 1}, 2.5f);
    crosses.add({0, 0, 0}, turned, {1, 1, 1}, 1e-4f);
    const std::vector<CrossVertex>& lines = crosses.lines();
    ASSERT_EQ(lines.size(), 12u);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        SCOPED_TRACE(i);
        const Vec3 &a = lines[i].position, &b = lines[i + 1].position;
        double arm = length({a.x - b.x, a.y - b.y, a.z - b.z});
        EXPECT_NEAR(arm, i < 6 ? 5.0 : 2e-4, i < 6 ? 1e-3 : 1e-9);
    }
}

// Beads of 5 mm radius touching: the crosses stay at the fixed size.
TEST(MarkerCrossSize, TheBundledDrumKeepsItsCrossSize)
{
    Loaded l;
    ASSERT_TRUE(runLoad(l, GRANULUX_SOURCE_DIR "/examples/drum.dat.gz")) << l.failure;
    EXPECT_NEAR(markerCrossHalfLength(l.system.particleSpacing()), kMarkerCrossHalfLength,
                0.002 * kMarkerCrossHalfLength);
}

}  // namespace
