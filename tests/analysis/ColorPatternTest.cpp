#include "analysis/ColorPattern.h"

#include "SmallRun.h"

#include <gtest/gtest.h>

namespace {

const Vec3 kRed{1, 0, 0};
const Vec3 kBlue{0, 0, 1};
const Vec3 kNone{-1, -1, 1};

// Particles along y at -0.2, -0.1, 0, 0.1, 0.2 (x = 0.3 y, z = 0) in frame
// 0; frame 1 moves them all to y = 5.
SmallRun line(const SmallRun::Absent& absent = {})
{
    return SmallRun(
        5, 2,
        [](int i, int f) {
            return f == 0 ? Vec3{0.03f * (i - 2), 0.1f * (i - 2), 0} : Vec3{0, 5, 0};
        },
        0.01f, absent);
}

void expectColours(const ParticleSystem& s, const std::vector<Vec3>& want)
{
    for (int i = 0; i < s.particleCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.record(i).currentColor, want[i]);
        EXPECT_EQ(s.record(i).hasPatternColor, !(want[i] == kNone));
    }
}

}  // namespace

// Exactly on the plane is the second colour; the frame given decides.
TEST(ColorPattern, SplitByThePlaneThroughTheOrigin)
{
    SmallRun run = line();
    run.system.record(0).colorKeys.push_back({1, 1, 1});
    frameCacheValid = true;
    applyColorSplit(run.system, 0, 1, {0, 0, 0}, kRed, kBlue);
    expectColours(run.system, {kBlue, kBlue, kBlue, kRed, kRed});
    EXPECT_TRUE(run.system.record(0).colorKeys.empty());
    EXPECT_TRUE(run.system.colorMapLoaded);
    EXPECT_FALSE(frameCacheValid);

    applyColorSplit(run.system, 0, 0, {-0.03f, 0, 0}, kRed, kBlue);
    expectColours(run.system, {kBlue, kBlue, kRed, kRed, kRed});
    applyColorSplit(run.system, 1, 1, {0, 4, 0}, kRed, kBlue);
    expectColours(run.system, {kRed, kRed, kRed, kRed, kRed});
}

TEST(ColorPattern, AbsentParticlesGetNoColour)
{
    SmallRun run = line([](int i, int) { return i == 3; });
    applyColorSplit(run.system, 0, 1, {0, 0, 0}, kRed, kBlue);
    expectColours(run.system, {kBlue, kBlue, kBlue, kNone, kRed});
    applyColorGrid(run.system, 0, 0.1, 0.1, 2, kRed, kBlue);
    EXPECT_EQ(run.system.record(3).currentColor, kNone);
}

// Axis Z: lines along z at x = k a and y = k b, from -t to t.
TEST(ColorPattern, GridMarksParticlesOnItsLines)
{
    SmallRun run(4, 1, [](int i, int) {
        const Vec3 at[] = {{0.2f, 0.05f, 0}, {0.05f, 0.15f, 0}, {0.2f, 0.2f, 0}, {0.105f, 0.05f, 0}};
        return at[i];
    });
    dataMaxPosition.store(0.2f);
    run.system.record(3).radius = 0.01f;
    applyColorGrid(run.system, 0, 0.1, 0.1, 2, kRed, kBlue);
    // 0: on x = 0.2; 1: between lines both ways; 2: on both; 3: within its radius of x = 0.1.
    expectColours(run.system, {kRed, kBlue, kRed, kRed});
    EXPECT_FALSE(run.system.record(0).allowTransparency);
    EXPECT_TRUE(run.system.record(1).allowTransparency);
    EXPECT_TRUE(run.system.colorMapLoaded);

    // Axis X: lines at y = k a and z = k b; particle 1's y = 0.15 is between.
    applyColorGrid(run.system, 0, 0.1, 0.1, 0, kRed, kBlue);
    expectColours(run.system, {kRed, kRed, kRed, kRed});  // all at z = 0
    // Beyond t there are no lines: spacing 0.3 puts them at -0.2 and 0.1.
    applyColorGrid(run.system, 0, 0.3, 1, 1, kRed, kBlue);
    expectColours(run.system, {kBlue, kBlue, kBlue, kRed});
}

TEST(ColorPattern, GridEdgeCases)
{
    SmallRun run = line();
    applyColorSplit(run.system, 0, 1, {0, 0, 0}, kRed, kBlue);
    for (double spacing : {0.0, 1e-15, -1.0}) {
        SCOPED_TRACE(spacing);
        applyColorGrid(run.system, 0, spacing, 0.1, 2, kRed, kBlue);
        expectColours(run.system, {kNone, kNone, kNone, kNone, kNone});
    }
    // No data extent: only the planes at 0; the particle on y = 0 and all
    // on z = 0 lie on them.
    dataMaxPosition.store(0);
    applyColorGrid(run.system, 0, 0.1, 0.1, 0, kRed, kBlue);
    expectColours(run.system, {kRed, kRed, kRed, kRed, kRed});
    applyColorGrid(run.system, 0, 0.1, 0.1, 2, kRed, kBlue);
    expectColours(run.system, {kBlue, kBlue, kRed, kBlue, kBlue});
    // A spacing far below the extent still ends at once.
    dataMaxPosition.store(1e6f);
    applyColorGrid(run.system, 0, 1e-13, 1e-13, 2, kRed, kBlue);
    expectColours(run.system, {kRed, kRed, kRed, kRed, kRed});
}
