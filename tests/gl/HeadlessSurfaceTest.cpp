/*
 * Checks the off-screen surface the other GL tests draw on: how it is made, resized, read back and
 * torn down. Most tests clear or draw in known colours, then compare bytes of the picture, which
 * comes as tightly packed RGB with the top row first. GL calls go to whichever surface is current,
 * so the order of makeCurrent and drawing matters when there are two.
 */
#include "GLTest.h"

#include <cstring>
#include <filesystem>

namespace {

void clearTo(float r, float g, float b)
{
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Linux lists one directory entry per thread of the process here.
std::size_t threadCount()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

}  // namespace

// The driver's threads end with the display, as they must before the
// leak checker stops every thread at exit; a later surface starts it again.
TEST(HeadlessDisplay, EndingItEndsTheDriversThreads)
{
    // Ends a display left from an earlier test, so that the count taken next holds no driver
    // threads.
    HeadlessSurface::endDisplay();
    const std::size_t before = threadCount();
    // The second round shows that the display can be started again after it was ended.
    for (int round = 0; round < 2; ++round) {
        std::string error;
        auto surface = HeadlessSurface::create(16, 16, 0, error);
        ASSERT_TRUE(surface) << error;
        clearTo(0, 1, 0);
        surface->swapBuffers();
        EXPECT_EQ(surface->readPixels()[1], 255) << round;
        // The surface goes before the display it was made on.
        surface.reset();
        HeadlessSurface::endDisplay();
        EXPECT_EQ(threadCount(), before) << round;
    }
}

using HeadlessSurfaceTest = GLTest;

TEST_F(HeadlessSurfaceTest, CompatibilityContextWithDisplayLists)
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // Display lists exist only in the compatibility profile, not in core.
    EXPECT_NE(std::strstr(version, "Compatibility"), nullptr) << version;
    GLuint list = glGenLists(1);
    EXPECT_NE(list, 0u);
    glDeleteLists(list, 1);
}

TEST_F(HeadlessSurfaceTest, ReadsTheTopRowFirst)
{
    clearTo(0, 0, 0);
    drawHalves();
    ASSERT_TRUE(surface->swapBuffers());
    grab();
    // GL itself reads from the bottom row up, so an unflipped read-back would give blue here.
    EXPECT_EQ(at(5, 2), (Rgb{255, 0, 0}));
    EXPECT_EQ(at(5, kSize - 3), (Rgb{0, 0, 255}));
}

TEST_F(HeadlessSurfaceTest, ResizeKeepsDrawingAtTheNewSize)
{
    std::string error;
    ASSERT_TRUE(surface->resize(30, 17, error)) << error;
    EXPECT_EQ(surface->width(), 30);
    EXPECT_EQ(surface->height(), 17);
    clearTo(0, 1, 0);
    grab();
    // A row is 90 bytes; GL's default 4-byte pack alignment would pad it to 92 and make the size
    // 1564, not 1530.
    ASSERT_EQ(pixels.size(), 30u * 17u * 3u);
    EXPECT_EQ(at(29, 16), (Rgb{0, 255, 0}));

    // A refused size must give a reason and leave the old size in place.
    EXPECT_FALSE(surface->resize(0, 10, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(surface->width(), 30);
}

TEST(HeadlessSurface, MultisampledPictureIsResolvedOnRead)
{
    std::string error;
    auto surface = HeadlessSurface::create(16, 16, 4, error);
    ASSERT_TRUE(surface) << error;
    clearTo(0, 0, 0);
    drawHalves();
    ASSERT_TRUE(surface->swapBuffers());
    std::vector<unsigned char> rgb = surface->readPixels();
    EXPECT_EQ(rgb[0], 255);               // top left is red
    EXPECT_EQ(rgb[rgb.size() - 1], 255);  // bottom right is blue
}

TEST(HeadlessSurface, RefusesWhatCannotBeMade)
{
    struct Case {
        int width, height, samples;
    };
    // A zero side, a negative side, a width of 1048576 and 1024 samples must each fail with a
    // message.
    for (Case c : {Case{0, 10, 0}, Case{10, -1, 0}, Case{1 << 20, 10, 0}, Case{10, 10, 1024}}) {
        std::string error;
        EXPECT_FALSE(HeadlessSurface::create(c.width, c.height, c.samples, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(HeadlessSurface, TwoSurfacesKeepTheirOwnPictures)
{
    std::string error;
    auto first = HeadlessSurface::create(8, 8, 0, error);
    auto second = HeadlessSurface::create(8, 8, 0, error);
    ASSERT_TRUE(first && second) << error;
    ASSERT_TRUE(first->makeCurrent());
    clearTo(1, 0, 0);
    ASSERT_TRUE(second->makeCurrent());
    clearTo(0, 1, 0);
    // The second surface was current last, yet the first must still read its own red.
    EXPECT_EQ(first->readPixels()[0], 255);
    EXPECT_EQ(second->readPixels()[1], 255);
    // Destroying one leaves the other current and usable.
    ASSERT_TRUE(first->makeCurrent());
    second.reset();
    clearTo(0, 0, 1);
    EXPECT_TRUE(first->swapBuffers());
    EXPECT_EQ(first->readPixels()[2], 255);
}
