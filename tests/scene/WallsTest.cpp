/*
 * Writes small STL files into a temporary directory and checks how they are opened, matched to
 * time steps, loaded and boxed. A path or pattern is opened first. A step is then turned into a
 * file index by fileAt, and mesh loads the file of that index. Walls holds the opened series and
 * answers for a step directly through box.
 */
#include "scene/Walls.h"

#include "data/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Builds a text STL of one facet whose three corners share the height z, so the height read back
// tells which file was loaded.
std::string triangleAt(float z)
{
    std::string t = "solid s\nfacet normal 0 0 1\nouter loop\n";
    for (const char* corner : {"0 0 ", "1 0 ", "0 1 "})
        t.append("vertex ").append(corner).append(std::to_string(z)).append("\n");
    return t + "endloop\nendfacet\nendsolid s\n";
}

}  // namespace

// The wall drawn with a frame is the newest file at or before its step.
TEST(Walls, APatternIsMatchedToTheFramesByStep)
{
    TempDir dir;
    // Each file's height equals the step in its name.
    for (int step : {0, 1000, 2000})
        dir.write("drum_" + std::to_string(step) + ".stl", triangleAt(float(step)));
    WallSeries series;
    std::string error;
    ASSERT_TRUE(series.open(dir.file("drum_*.stl"), error)) << error;
    // Before the first step the index is -1, and past the last step the last file stays: 1999.5
    // still gives 1, 2000 gives 2.
    const std::pair<double, int> cases[] = {{-5, -1}, {0, 0}, {999, 0}, {1000, 1}, {1999.5, 1}, {2000, 2}, {9e9, 2}};
    for (const auto& [step, file] : cases)
        EXPECT_EQ(series.fileAt(step), file) << step;

    // Step 1500 falls to index 1, the file of step 1000, so its height is 1000.
    const WallMesh* mesh = series.mesh(series.fileAt(1500), error);
    ASSERT_NE(mesh, nullptr) << error;
    EXPECT_EQ(mesh->points[0].z, 1000);
    const std::uint64_t revision = series.revision();
    EXPECT_EQ(series.mesh(1, error), mesh);
    EXPECT_EQ(series.revision(), revision);  // the same file is not read again
    EXPECT_EQ(series.mesh(2, error)->points[0].z, 2000);
    EXPECT_NE(series.revision(), revision);
    // The -1 that fileAt gives before the first step can be handed straight to mesh, which answers
    // with null.
    EXPECT_EQ(series.mesh(-1, error), nullptr);
}

TEST(Walls, ASingleFileIsAFixedWall)
{
    TempDir dir;
    Walls walls;
    std::string error;
    ASSERT_TRUE(walls.open(dir.write("hopper17.stl", triangleAt(3)), error)) << error;
    EXPECT_EQ(walls.series[0].fileAt(-1e9), 0);
    EXPECT_EQ(walls.series[0].fileAt(1e9), 0);
    Vec3 low, high;
    // The corners (0,0,3), (1,0,3) and (0,1,3) give the box; its high corner (1,1,3) is not itself
    // a vertex.
    ASSERT_TRUE(walls.box(5, low, high, error)) << error;
    EXPECT_EQ(low, (Vec3{0, 0, 3}));
    EXPECT_EQ(high, (Vec3{1, 1, 3}));
}

// A wall that cannot be read is said once; the run goes on without it.
TEST(Walls, BadWallsAreSaidOnce)
{
    TempDir dir;
    Walls walls;
    std::string error;
    EXPECT_FALSE(walls.open(dir.file("lid_*.vtk"), error));
    EXPECT_NE(error.find("No file matches"), std::string::npos) << error;
    EXPECT_TRUE(walls.series.empty());

    // Opening succeeds although the facet is cut off after one vertex, because the damage is
    // reported when the mesh is first needed.
    ASSERT_TRUE(walls.open(dir.write("cut.stl", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"), error));
    error.clear();
    Vec3 low, high;
    EXPECT_FALSE(walls.box(0, low, high, error));
    EXPECT_NE(error.find("the file ends inside a facet"), std::string::npos) << error;
    error.clear();
    // The second request still fails but leaves the error text empty, so a broken wall does not
    // repeat its message with every picture.
    EXPECT_EQ(walls.series[0].mesh(0, error), nullptr);
    EXPECT_EQ(error, "");
}

// File > Open Wall Meshes opens the series a chosen file belongs to.
TEST(Walls, AFileOfASeriesOpensTheSeries)
{
    TempDir dir;
    // Two names share the stem drum_, lid3 has a number but no sibling, and plain has no number.
    for (const char* name : {"drum_1000.stl", "drum_2000.stl", "lid3.stl", "plain.stl"})
        dir.write(name, "solid s\nendsolid s\n");
    const std::pair<std::string, std::string> cases[] = {
        {dir.file("drum_2000.stl"), dir.file("drum_*.stl")},
        {dir.file("lid3.stl"), dir.file("lid3.stl")},  // alone in its series
        {dir.file("plain.stl"), dir.file("plain.stl")},
    };
    for (const auto& [chosen, opened] : cases)
        EXPECT_EQ(seriesPatternOf(chosen), opened);
}
