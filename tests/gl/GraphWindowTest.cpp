#include "render/GraphWindow.h"

#include "GLTest.h"
#include "analysis/Gradient.h"

#include <cmath>

namespace {

// A 200 x 200 graph window: its plot covers pixels 20 to 180 each way, so a
// data point at a share (u, v) of the ranges is at pixel (20 + 160 u,
// 180 - 160 v).
class GraphWindowTest : public GLTest {
protected:
    static constexpr int kSide = 200;

    void SetUp() override
    {
        GLTest::SetUp();
        std::string error;
        ASSERT_TRUE(surface->resize(kSide, kSide, error)) << error;
    }

    GraphWindow& open(Graph graph)
    {
        window = std::make_unique<GraphWindow>(*surface, std::move(graph), 0.05);
        EXPECT_TRUE(window->InitGL());
        window->Resize(kSide, kSide);
        return *window;
    }

    void draw()
    {
        window->DrawScene();
        surface->swapBuffers();
        grab();
    }

    static int px(double u) { return static_cast<int>(std::lround(20 + 160 * u)); }
    static int py(double v) { return static_cast<int>(std::lround(180 - 160 * v)); }

    // The diagonal from (0, 0) to (10, 10) through (5, 5), frames 0, 1, 2.
    static Graph diagonal(double middle = 5)
    {
        Graph g;
        g.setData({0, 5, 10}, {0, middle, 10});
        return g;
    }

    std::unique_ptr<GraphWindow> window;
};

const Rgb kRed{255, 0, 0};

}  // namespace

TEST_F(GraphWindowTest, CurvePassesThroughItsPoints)
{
    open(diagonal());
    draw();
    save("graph-diagonal");
    for (double u : {0.25, 0.5, 0.75, 0.9}) {
        SCOPED_TRACE(u);
        EXPECT_TRUE(near(px(u), py(u), kWhite, 1, 60));
    }
    // Off the curve: background or grid, never white.
    EXPECT_FALSE(near(px(0.75), py(0.25), kWhite, 2, 60));
}

// A millimetre run's positions below zero: every tick label is drawn
// whole, minus signs included, left of the plot and inside the window.
TEST_F(GraphWindowTest, SmallNegativeTicksAreReadableAndInside)
{
    Graph g;
    g.setData({0, 1, 2}, {-0.0031, -0.0012, 0.0004});
    open(std::move(g));
    draw();
    save("graph-millimetres");
    auto bright = [this](int x0, int x1) {
        int n = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = x0; x < x1; ++x)
                n += at(x, y)[0] > 200 && at(x, y)[1] > 200;
        return n;
    };
    EXPECT_EQ(bright(0, 2), 0) << "a label cut at the window's edge";
    // Ten labels of up to seven characters, between the edge and the plot.
    EXPECT_GT(bright(2, 40), 150);
}

TEST_F(GraphWindowTest, MarkerFollowsTheFrame)
{
    GraphWindow& w = open(diagonal());
    w.markerFrame = 1;
    draw();
    EXPECT_TRUE(near(px(0.5), py(0.5), kRed, 1, 40));
    EXPECT_FALSE(near(px(1), py(1), kRed, 2, 40));
    // Its line runs down the whole range at the frame's x.
    EXPECT_GT(at(px(0.5), py(0.1))[0], 60);
    w.markerFrame = 2;
    draw();
    EXPECT_TRUE(near(px(1), py(1), kRed, 1, 40));
    EXPECT_FALSE(near(px(0.5), py(0.5), kRed, 2, 40));
    w.markerFrame = 3;  // beyond the last point
    draw();
    EXPECT_FALSE(near(px(1), py(1), kRed, 3, 60));
}

// An absent frame: no line through it, and no marker there.
TEST_F(GraphWindowTest, GapsBreakTheCurve)
{
    GraphWindow& w = open(diagonal(NAN));
    w.markerFrame = 1;
    draw();
    EXPECT_FALSE(near(px(0.5), py(0.5), kWhite, 3, 60));
    EXPECT_FALSE(near(px(0.5), py(0.5), kRed, 3, 60));
}

TEST_F(GraphWindowTest, LegendBandsRunUpTheGradient)
{
    currentGradient().setPreset(GradientPreset::Spectrum);
    Graph g;
    g.makeLegend(0, 10);
    open(g);
    draw();
    save("graph-legend");
    // The bar covers x 0.4..0.8 and y 0.1..0.9 of the window.
    const Vec3 top = currentGradient().lookup(1);
    const Rgb last{int(top.x * 255), int(top.y * 255), int(top.z * 255)};
    EXPECT_TRUE(near(120, 21, last, 0, 12)) << at(120, 21)[0] << " " << at(120, 21)[1] << " " << at(120, 21)[2];
    EXPECT_TRUE(near(120, 179, Rgb{0, 0, 255}, 0, 12));
    const Vec3 middle = currentGradient().lookup(0.5);
    EXPECT_TRUE(near(120, 100, Rgb{int(middle.x * 255), int(middle.y * 255), int(middle.z * 255)}, 0, 12));
    // The gradient changes: so does the legend, at its next picture.
    currentGradient().setPreset(GradientPreset::Greyscale);
    draw();
    EXPECT_TRUE(near(120, 21, kWhite, 0, 12));
    currentGradient().setPreset(GradientPreset::Spectrum);
}

// A maximum of 0: every band on the bottom line, nothing above it.
TEST_F(GraphWindowTest, LegendOfZeroDrawsNoBar)
{
    Graph g;
    g.makeLegend(1, 0);
    open(g);
    draw();
    EXPECT_TRUE(close(at(120, 100), kBlack, 40));
}

TEST_F(GraphWindowTest, LeftClicksMagnifyThreefoldAndBack)
{
    GraphWindow& w = open(diagonal());
    w.MouseDown(MouseButton::Left, px(0.5), py(0.5));
    w.MouseUp();
    EXPECT_TRUE(w.graph.magnified);
    draw();
    // (5, 5) stays at the middle, the curve is three times as steep... and
    // as long: (6, 6) is now at 0.5 + 3 * 0.08 of the window.
    EXPECT_TRUE(near(100, 100, kWhite, 1, 60));
    EXPECT_TRUE(near(100 + 48, 100 - 48, kWhite, 2, 60));
    w.MouseDown(MouseButton::Left, 10, 10);
    EXPECT_FALSE(w.graph.magnified);
    w.MouseDown(MouseButton::Left, 10, 10);
    w.MouseMove(50, 150);
    EXPECT_NEAR(w.graph.magnifierX, 0.25, 1e-12);
    EXPECT_NEAR(w.graph.magnifierY, 0.25, 1e-12);
    w.MouseDown(MouseButton::Right, 10, 10);
    EXPECT_FALSE(w.graph.magnified);
}

// Ticks so fine that the grid would fill the plot draw no grid, and a
// million points still draw.
TEST_F(GraphWindowTest, HugeInputStillDraws)
{
    Graph g;
    std::vector<double> xs, ys;
    for (int i = 0; i < 1000000; ++i) {
        xs.push_back(i);
        ys.push_back(i);
    }
    g.setData(xs, ys);
    g.axes.x.setTick(1e-9);
    // Wide value labels would move the plot right of where px() expects it.
    g.axes.y.showLabels = false;
    open(g);
    draw();
    save("graph-million");
    for (double u : {0.1, 0.5, 0.9})
        EXPECT_TRUE(near(px(u), py(u), kWhite, 1, 60)) << u;
}
