/*
 * Checks the curve that showParticleHistory puts into a Graph: one quantity of one particle
 * against time, with a point for each frame. SmallRun builds the particles from walk, with frames
 * 0.5 apart in time, and the tests then read the graph's points, labels and ranges.
 */
#include "analysis/ParticleHistory.h"
#include "analysis/Graph.h"

#include "SmallRun.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Particle i in frame f at (i + f, 2f, -f); velocity ten times the
// position, angular velocity its negative.
Vec3 walk(int i, int f)
{
    return {float(i + f), float(2 * f), float(-f)};
}

}  // namespace

TEST(ParticleHistory, EachQuantityAgainstTheFrameTimes)
{
    SmallRun run(3, 4, walk);
    struct Case {
        int quantity;
        const char* label;
        float atFrame3;
    };
    const Case cases[] = {
        {0, "PID 1 X Coordinate", 4}, {1, "PID 1 Y Coordinate", 6}, {2, "PID 1 Z Coordinate", -3},
        {3, "PID 1 X Velocity", 40},  {4, "PID 1 Y Velocity", 60},  {5, "PID 1 Z Velocity", -30},
        {6, "PID 1 Eta-Dot", -4},     {7, "PID 1 Xi-Dot", -6},      {8, "PID 1 Lambda-Dot", 3},
    };
    // Particle 1 in frame 3 is at (1 + 3, 2 * 3, -3) = (4, 6, -3). The nine expected values all
    // differ, so a mixed-up quantity or component would show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Graph g;
        ASSERT_TRUE(showParticleHistory(run.system, 1, c.quantity, g));
        EXPECT_EQ(g.firstLabel, "Time");
        EXPECT_EQ(g.secondLabel, c.label);
        ASSERT_EQ(g.points.size(), 4u);
        EXPECT_EQ(g.points[3].x, 1.5f);
        EXPECT_EQ(g.points[3].y, c.atFrame3);
        EXPECT_EQ(g.axes.x.max, 1.5);
    }
}

TEST(ParticleHistory, ParticlesThatDoNotExistLeaveTheGraph)
{
    SmallRun run(3, 2, walk);
    for (int id : {-1, 3, 1 << 30}) {
        SCOPED_TRACE(id);
        Graph g;
        EXPECT_FALSE(showParticleHistory(run.system, id, 0, g));
        EXPECT_TRUE(g.points.empty());
        EXPECT_EQ(g.secondLabel, "Y Var");
    }
    // The quantities run from 0 to 8, so 9 and -1 lie just outside.
    Graph g;
    EXPECT_FALSE(showParticleHistory(run.system, 0, 9, g));
    EXPECT_FALSE(showParticleHistory(run.system, 0, -1, g));
}

// Where the particle is absent the curve has a gap, not a point at 0.
TEST(ParticleHistory, AbsentFramesAreGaps)
{
    SmallRun run(2, 5, walk, 0.01f, [](int i, int f) { return i == 0 && (f == 1 || f == 2); });
    Graph g;
    ASSERT_TRUE(showParticleHistory(run.system, 0, 1, g));
    ASSERT_EQ(g.points.size(), 5u);
    EXPECT_EQ(g.points[0].y, 0);
    EXPECT_TRUE(std::isnan(g.points[1].y));
    EXPECT_TRUE(std::isnan(g.points[2].y));
    EXPECT_EQ(g.points[3].y, 6);
    EXPECT_EQ(g.points[2].x, 1.0f);  // the time stays
    // The y values are 0, gap, gap, 6 and 8, and the gaps do not touch the range.
    EXPECT_EQ(g.axes.y.min, 0);
    EXPECT_EQ(g.axes.y.max, 8);
}
