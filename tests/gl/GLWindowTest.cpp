#include "GLTest.h"

#include "render/GLWindow.h"

namespace {

constexpr int kSmoothing = 70;

class GLWindowTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        window = std::make_unique<GLWindow>(*surface);
        window->showMessage = [this](const std::string& text) { messages.push_back(text); };
        ASSERT_TRUE(window->InitGL());
    }

    std::unique_ptr<GLWindow> window;
    std::vector<std::string> messages;
};

// Fails whatever the window asks of it.
class BrokenSurface : public GLSurface {
public:
    bool makeCurrent() override { return false; }
    bool swapBuffers() override { return false; }
    int width() const override { return 1; }
    int height() const override { return 1; }
};

class BlankWindow : public GLWindow {
public:
    using GLWindow::GLWindow;
    void DrawScene() override { ++pictures; }
    int pictures = 0;
};

}  // namespace

TEST_F(GLWindowTest, TestPictureIsAWhiteXThatTurns)
{
    ASSERT_TRUE(window->Redraw());
    EXPECT_TRUE(window->drawing);
    grab();
    save("glwindow-x");
    // Line smoothing covers the pixels beside the exact diagonal partly.
    for (int i : {10, 20, 43, 53}) {
        EXPECT_TRUE(near(i, i, kWhite, 1, kSmoothing)) << i;
        EXPECT_TRUE(near(i, kSize - 1 - i, kWhite, 1, kSmoothing)) << i;
    }
    // Between the arms, and the corners of the cleared picture away from the lines.
    for (auto [x, y] : {std::pair{32, 4}, {4, 32}, {59, 32}, {32, 59}})
        EXPECT_EQ(at(x, y), kBlack) << x << "," << y;

    // Turned by 45 degrees the X becomes a +, its lines between two pixel
    // rows or columns, half covering each.
    for (int i = 0; i < 44; ++i)
        ASSERT_TRUE(window->Redraw());
    grab();
    save("glwindow-plus");
    EXPECT_TRUE(near(32, 6, kWhite, 1, 2 * kSmoothing));
    EXPECT_TRUE(near(6, 32, kWhite, 1, 2 * kSmoothing));
    EXPECT_EQ(at(10, 10), kBlack);
}

TEST_F(GLWindowTest, ResizeToZeroChangesNothing)
{
    window->Resize(32, 32);
    window->Resize(0, 50);
    window->Resize(50, 0);
    window->Resize(-5, -5);
    EXPECT_EQ(window->clientWidth, 32);
    EXPECT_EQ(window->clientHeight, 32);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 32);
    EXPECT_EQ(viewport[3], 32);

    // The X fills the bottom-left quarter only.
    ASSERT_TRUE(window->Redraw());
    grab();
    EXPECT_TRUE(near(16, 47, kWhite, 1, kSmoothing));
    EXPECT_EQ(at(48, 15), kBlack);
}

TEST(GLWindow, SurfaceFailuresReachTheCaller)
{
    BrokenSurface surface;
    BlankWindow window(surface);
    std::vector<std::string> messages;
    window.showMessage = [&](const std::string& text) { messages.push_back(text); };
    EXPECT_FALSE(window.InitGL());
    EXPECT_EQ(messages, std::vector<std::string>{"Error acquiring device context."});
    // A failed swap is the caller's to handle; the process goes on.
    EXPECT_FALSE(window.Redraw());
    EXPECT_EQ(window.pictures, 1);
}
