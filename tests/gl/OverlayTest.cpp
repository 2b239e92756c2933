// The 2-D overlay: where its texts land, the label list, the spin arrows.

#include "GLTest.h"

#include "data/ParticleSystem.h"
#include "render/GLFont.h"
#include "render/GLWindow.h"
#include "render/Overlay.h"
#include "render/TextLines.h"

namespace {

class OverlayTest : public ::testing::Test {
protected:
    // Wide enough for a label line: bitmap text starting left of the
    // window is not drawn at all.
    static constexpr int kW = 640, kH = 160;

    void SetUp() override
    {
        std::string error;
        surface = HeadlessSurface::create(kW, kH, 0, error);
        ASSERT_TRUE(surface) << error;
        window = std::make_unique<GLWindow>(*surface);
        ASSERT_TRUE(window->InitGL());
        ASSERT_TRUE(font.create("Courier New", 20, false, error)) << error;
        glClearColor(0, 0, 0, 0);
    }

    // White pixels in a box of the picture (x right, y down).
    int lit(int x0, int y0, int x1, int y1)
    {
        auto pixels = surface->readPixels();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += pixels[(static_cast<std::size_t>(y) * kW + x) * 3] > 128;
        return n;
    }

    void draw(OverlayState& state)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawOverlay(*window, font, labels, system, state);
        surface->swapBuffers();
    }

    std::unique_ptr<HeadlessSurface> surface;
    std::unique_ptr<GLWindow> window;
    GLFont font;
    TextLines labels{font};
    DataLock lock;
    ParticleSystem system{lock};
};

TEST_F(OverlayTest, FrameInfoAtTheBottomLeftStatusAboveIt)
{
    OverlayState state;
    state.frame = 3;
    draw(state);
    EXPECT_GT(lit(0, kH - 30, kW / 2, kH), 20);  // "Frame 3, T=0"
    EXPECT_EQ(lit(0, 0, kW, kH - 40), 0);
    state.status = "Started file loading.";
    draw(state);
    EXPECT_GT(lit(0, kH - 40, kW / 2, kH - 14), 20);
    state.showOverlay = false;
    draw(state);
    EXPECT_EQ(lit(0, 0, kW, kH), 0);
}

TEST_F(OverlayTest, SpinArrowsGrowAwayFromTheCentre)
{
    OverlayState state;
    state.showFrameInfo = false;
    state.spinRate = -7;
    draw(state);
    EXPECT_GT(lit(kW / 2 - 70, kH - 45, kW / 2, kH - 15), 10);  // "<<<<<" ends at the centre
    EXPECT_EQ(lit(kW / 2 + 2, 0, kW, kH), 0);
    state.spinRate = 2;
    draw(state);
    EXPECT_EQ(lit(0, 0, kW / 2 - 2, kH), 0);
    EXPECT_GT(lit(kW / 2, kH - 45, kW / 2 + 40, kH - 15), 10);
}

TEST_F(OverlayTest, RightAlignedTextWiderThanTheWindowStillShowsItsEnd)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kW, 0, kH, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
    font.draw(std::string(80, 'W'), 100, 80, 0, GLFont::kRight);
    surface->swapBuffers();
    EXPECT_GT(lit(0, 60, 100, 100), 50);
}

TEST_F(OverlayTest, LabelsKeepTheNewestSixLinesAndDropUnmarked)
{
    TextLines lines(font);
    for (int i = 0; i < 8; ++i)
        lines.addValue(i % 2 ? "Pos" : "Vel", i, -1.5, 1e3);
    ASSERT_EQ(lines.lines().size(), 6u);
    EXPECT_EQ(lines.lines().front(), "Vel: (2, -1.5, 1000)");
    EXPECT_EQ(lines.lines().back(), "Pos: (7, -1.5, 1000)");
    // Millimetres keep their digits and signs; kilometres their size.
    lines.addValue("Pos", -0.00031416, 0.0000123, 0.00099999);
    EXPECT_EQ(lines.lines().back(), "Pos: (-0.0003142, 1.23e-05, 0.001)");
    lines.addValue("Vel", 123456.7, -9876543, 0, "m/s");
    EXPECT_EQ(lines.lines().back(), "Vel: (1.235e+05, -9.877e+06, 0) m/s");

    FrameStore* store = createFrameStore(3);
    ParticleRecords records(store, 3, 0.01f);
    float identity[4] = {1, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        records[i].appendFrame({float(i), 0, 0}, identity, {0, 0, 0}, {0, 0, 0});
    system.installParticles(std::move(records), store);
    system.setMarkState(2, kMarked);
    std::vector<int> marked{0, 2, 9};  // 0 is not marked; 9 is past the particles
    OverlayState state;
    state.markedParticles = &marked;
    draw(state);
    EXPECT_EQ(marked, (std::vector<int>{2, 9}));
    ASSERT_EQ(labels.lines().size(), 2u);
    // Each line names its particle (here the row number: no ids in the file).
    EXPECT_EQ(labels.lines()[1], "2 Pos: (2, 0, 0)");
    // Right-aligned, in the six-line block below the top (here 160 - 120 px up).
    EXPECT_GT(lit(kW / 2, 70, kW, 145), 20);
    EXPECT_EQ(lit(0, 0, 100, 110), 0);
}

}  // namespace
