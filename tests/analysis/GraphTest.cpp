/*
 * Tests the data behind a graph: its points, axes, labels, plot rectangle, legend and magnifier.
 * Points come in from vectors through setData or from a text file through loadFile, and both also
 * set the axes. The axis setters ignore values that cannot be drawn, so what an axis holds after a
 * call can depend on what it held before; some tests rely on this by loading one Graph twice.
 * Curves go out again through curveCsv.
 */
#include "analysis/Graph.h"
#include "analysis/Gradient.h"

#include "data/TestFiles.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Ticks can come from divisions, so they are compared to within a few units in the last place. The
// line width must be 1 in these cases too.
void expectAxis(const GraphAxis& a, double min, double max, double tick, int subdivisions)
{
    EXPECT_DOUBLE_EQ(a.min, min);
    EXPECT_DOUBLE_EQ(a.max, max);
    EXPECT_DOUBLE_EQ(a.tick, tick);
    EXPECT_EQ(a.subdivisions, subdivisions);
    EXPECT_EQ(a.lineWidth, 1);
}

const GraphAxes kDefaultAxes;

}  // namespace

TEST(GraphAxis, KeepsTheLastValueThatCanBeDrawn)
{
    GraphAxis a;
    a.setRange(2, 1);  // max below min
    a.setRange(NAN, 3);
    a.setRange(0, INFINITY);
    EXPECT_EQ(a.min, 0);
    EXPECT_EQ(a.max, 1);
    // Equal bounds are accepted, unlike reversed ones, so scale() has to cope with a width of 0.
    a.setRange(-2, -2);
    EXPECT_EQ(a.min, -2);
    EXPECT_EQ(a.scale(), 1);  // a range of zero width
    a.setTick(0);
    a.setTick(NAN);
    EXPECT_EQ(a.tick, 0.1);
    a.setTick(-0.5);
    EXPECT_EQ(a.tick, 0.5);
    a.setSubdivisions(0);
    a.setLineWidth(0);
    EXPECT_EQ(a.subdivisions, 1);
    EXPECT_EQ(a.lineWidth, 1);
}

TEST(Graph, DefaultsAndPlotRect)
{
    Graph g;
    EXPECT_EQ(g.firstLabel, "X Var");
    EXPECT_EQ(g.secondLabel, "Y Var");
    expectAxis(g.axes.x, 0, 50, 5, 5);
    expectAxis(g.axes.y, 0, 1, 0.1, 2);
    // Each value is judged by itself: -0.5 and 1.5 are refused while 0.3 and 0.6 from the same
    // call are kept.
    g.setPlotRect(0.3, -0.5, 1.5, 0.6);
    EXPECT_EQ(g.plotRect.left, 0.3);
    EXPECT_EQ(g.plotRect.bottom, 0.1);  // ignored
    EXPECT_EQ(g.plotRect.width, 0.8);   // ignored
    EXPECT_EQ(g.plotRect.height, 0.6);
}

TEST(Graph, SetDataTakesRangesFromTheValues)
{
    Graph g;
    EXPECT_FALSE(g.setData({}, {}));
    // The x tick is a fifth of the range, 10 / 5 = 2, and the y tick a tenth, (4 - -1) / 10 = 0.5.
    ASSERT_TRUE(g.setData({1, 2, 10}, {-1, 4, 3}));
    ASSERT_EQ(g.points.size(), 3u);
    EXPECT_EQ(g.points[1].x, 2);
    EXPECT_EQ(g.points[1].y, 4);
    EXPECT_EQ(g.points[1].z, 0);
    expectAxis(g.axes.x, 0, 10, 2, 2);  // from 0, not from the least x
    expectAxis(g.axes.y, -1, 4, 0.5, 2);
}

// A constant quantity: its tick of 0 is ignored and the range has no width.
// Negative x: the x axis cannot start at 0 and keeps its range.
TEST(Graph, SetDataEdgeCases)
{
    Graph g;
    // The greatest x is -1, so the range 0 to -1 is refused and 0 to 50 stays, but the tick -1 / 5
    // = -0.2 is still taken, as 0.2.
    ASSERT_TRUE(g.setData({-3, -2, -1}, {5, 5, 5}));
    expectAxis(g.axes.x, 0, 50, 0.2, 2);
    expectAxis(g.axes.y, 5, 5, 0.1, 2);
    EXPECT_EQ(g.axes.y.scale(), 1);
}

// Gaps (absent frames) are kept as points without a value and take no
// part in the ranges.
TEST(Graph, SetDataKeepsGaps)
{
    Graph g;
    ASSERT_TRUE(g.setData({0, 1, 2, 3}, {1, NAN, 3, NAN}));
    ASSERT_EQ(g.points.size(), 4u);
    EXPECT_TRUE(std::isnan(g.points[1].y));
    expectAxis(g.axes.y, 1, 3, 0.2, 2);
    ASSERT_TRUE(g.setData({0, 1}, {NAN, NAN}));
    expectAxis(g.axes.y, 1, 3, 0.2, 2);  // nothing to take a range from
}

namespace {

struct FileCase {
    const char* name;
    std::string text;
    bool loads;
    std::size_t points;
    const char* first;
    const char* second;
};

}  // namespace

// The labels are stored before the numbers are checked, so a load that fails can still change
// them. A line without a tab changes the first label alone.
TEST(Graph, LoadFileRules)
{
    TempDir dir;
    const std::string head = "Time\tHeight\n0 0 10 1 2 0.2\n";
    const FileCase cases[] = {
        {"three pairs", head + "1 0.1\n2 0.2\n3 0.3\n", true, 3, "Time", "Height"},
        {"no pairs", head, true, 0, "Time", "Height"},
        {"lone last number", head + "1 0.1\n2\n", true, 1, "Time", "Height"},
        {"text after the pairs", head + "1 0.1\nend\n2 0.2\n", true, 1, "Time", "Height"},
        {"windows line ends", "A\tB\r\n0 0 1 1 1 1\r\n0.5 0.5\r\n", true, 1, "A", "B"},
        {"runs of tabs", "A\t\t\tB\tC\n0 0 1 1 1 1\n", true, 0, "A", "B"},
        {"empty", "", false, 0, "X Var", "Y Var"},
        {"no tab", "Only one label\n0 0 1 1 1 1\n1 1\n", false, 0, "Only one label", "Y Var"},
        {"not numbers", "A\tB\n0 0 ten 1 1 1\n", false, 0, "A", "B"},
        {"five numbers", "A\tB\n0 0 1 1 1\n", false, 0, "A", "B"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Graph g;
        std::string why;
        EXPECT_EQ(g.loadFile(dir.write("g.dat", c.text), why), c.loads);
        // A reason is given exactly when loading fails.
        EXPECT_EQ(why.empty(), c.loads) << why;
        EXPECT_EQ(g.points.size(), c.points);
        EXPECT_EQ(g.firstLabel, c.first);
        EXPECT_EQ(g.secondLabel, c.second);
    }
    Graph g;
    std::string why;
    EXPECT_FALSE(g.loadFile(dir.file("missing.dat"), why));
    EXPECT_EQ(why, "it cannot be opened (No such file or directory)");
    EXPECT_FALSE(g.loadFile(dir.file(""), why));
    EXPECT_EQ(why, "it cannot be opened (it is a folder)");
}

TEST(Graph, LoadFileAxes)
{
    TempDir dir;
    Graph g;
    std::string why;
    // The six numbers are the least x and y, the greatest x and y, then the x and y ticks.
    ASSERT_TRUE(g.loadFile(dir.write("g.dat", "t\tv\n-1 0 10 1 2 0.2\n1 1\n"), why));
    expectAxis(g.axes.x, -1, 10, 2, 1);
    expectAxis(g.axes.y, 0, 1, 0.2, 1);
    // A range with max < min and ticks of 0 keep what the axes had.
    ASSERT_TRUE(g.loadFile(dir.write("g.dat", "t\tv\n5 0 1 1 0 0\n"), why));
    expectAxis(g.axes.x, -1, 10, 2, 1);
    expectAxis(g.axes.y, 0, 1, 0.2, 1);
}

// Lines far longer than the label line's buffer, and many points.
TEST(Graph, LoadFileLargeInput)
{
    TempDir dir;
    std::string longLabel(100000, 'a');
    Graph g;
    std::string why;
    // The label line is cut to 254 characters, so the tab after 100000 letters is lost and the
    // load fails as it does without a tab.
    EXPECT_FALSE(g.loadFile(dir.write("long.dat", longLabel + "\tb\n0 0 1 1 1 1\n"), why));
    EXPECT_EQ(g.firstLabel.size(), 254u);

    // The million pairs stand on one line of nine million characters, so reading them must not
    // depend on line ends or on a line's length.
    std::string many = "x\ty\n0 0 1 1 0.1 0.1\n";
    std::string row = "0.5 0.25 ";
    many.reserve(many.size() + row.size() * 1000000 + 100000);
    for (int i = 0; i < 1000000; ++i)
        many += row;
    many += std::string(100000, ' ') + "1 1\n";
    ASSERT_TRUE(g.loadFile(dir.write("many.dat", many), why));
    EXPECT_EQ(g.points.size(), 1000001u);
    EXPECT_EQ(g.points.back().x, 1);
}

TEST(Graph, LegendTakesTheMaximum)
{
    Graph g;
    // The y axis runs from 0 to the maximum with a tick of a tenth of it, 20 / 10 = 2.
    g.makeLegend(1, 20);
    EXPECT_EQ(g.legendKind, Graph::kAngularVelocityLegend);
    EXPECT_EQ(g.legendMax, 20);
    EXPECT_EQ(g.firstLabel, "");
    EXPECT_EQ(g.secondLabel, "Angular Velocity Magnitude");
    expectAxis(g.axes.x, 0, 1, 1, 1);
    EXPECT_FALSE(g.axes.x.showLabels);
    expectAxis(g.axes.y, 0, 20, 2, 1);
    EXPECT_EQ(g.plotRect.left, 0.4);
    EXPECT_EQ(g.plotRect.height, 0.8);

    Graph zero;
    // The tick 0 / 10 = 0 is ignored, so the default 0.1 remains.
    zero.makeLegend(0, 0);
    EXPECT_EQ(zero.legendKind, Graph::kTransVelocityLegend);
    EXPECT_EQ(zero.secondLabel, "Translational Velocity Magnitude");
    expectAxis(zero.axes.y, 0, 0, 0.1, 1);
}

TEST(Graph, LegendBandsRunThroughTheGradient)
{
    Gradient g;
    g.setPreset(GradientPreset::Spectrum);
    auto colours = legendColours(g);
    EXPECT_EQ(colours.front(), g.lookup(0));
    EXPECT_EQ(colours.back(), g.lookup(1));
    // Band i takes the colour at i / 99, so that the two ends fall on 0 and 1 exactly.
    EXPECT_EQ(colours[49], g.lookup(49 / 99.0));
    EXPECT_EQ(colours.back().x, 1);
    EXPECT_EQ(colours.front().z, 1);
}

TEST(Graph, MagnifierTogglesWithClicks)
{
    Graph g;
    g.toggleMagnifier(0.25, 0.75);
    EXPECT_TRUE(g.magnified);
    EXPECT_EQ(g.magnifierX, 0.25);
    EXPECT_EQ(g.magnifierY, 0.75);
    g.toggleMagnifier(0.5, 0.5);
    EXPECT_FALSE(g.magnified);
}

TEST(Graph, CurveAsCsvLeavesGapsOut)
{
    Graph g;
    g.setData({0, 0.5, 1}, {2.25, NAN, -1e-7});
    g.firstLabel = "Time";
    g.secondLabel = "say \"v\", m/s";
    // Labels are quoted, so the comma inside one does not split the column, and a quote within is
    // doubled.
    EXPECT_EQ(curveCsv(g), "\"Time\",\"say \"\"v\"\", m/s\"\n0,2.25\n1,-1e-07\n");
}
