#include "GLTest.h"

#include "DecodedPng.h"

#include "output/FrameCapture.h"
#include "output/FrameImageWriter.h"

#include "data/TestFiles.h"

#include <png.h>

#include <filesystem>

using FrameCaptureTest = GLTest;

TEST_F(FrameCaptureTest, SavesTheViewportTopRowFirst)
{
    TempDir dir;
    FrameImageWriter writer;
    writer.setBaseName(dir.file("a"));
    glViewport(0, 0, 20, 10);
    drawHalves();
    CaptureFlags flags;
    flags.saveFrameRequest = true;
    ASSERT_TRUE(captureFrame(flags, writer)) << writer.error();
    EXPECT_FALSE(flags.saveFrameRequest);
    EXPECT_EQ(writer.fileNumber(), 2);

    DecodedPng png = decodePng(dir.file("a000001.png"));
    const int width = png.width, height = png.height;
    const std::vector<unsigned char>& rgb = png.rgb;
    ASSERT_EQ(width, 20);
    ASSERT_EQ(height, 10);
    const size_t lastRow = static_cast<size_t>(height - 1) * width * 3;
    EXPECT_EQ((Rgb{rgb[0], rgb[1], rgb[2]}), (Rgb{255, 0, 0}));
    EXPECT_EQ((Rgb{rgb[lastRow], rgb[lastRow + 1], rgb[lastRow + 2]}), (Rgb{0, 0, 255}));
}

TEST_F(FrameCaptureTest, SavesOnlyWhenRequestedAndWanted)
{
    struct Case {
        const char* what;
        bool request;
        bool imageFiles;
    };
    const Case cases[] = {
        {"no request", false, true},
        {"images off", true, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        FrameImageWriter writer;
        writer.setBaseName(dir.file("a"));
        drawHalves();
        CaptureFlags flags{c.request, c.imageFiles};
        EXPECT_TRUE(captureFrame(flags, writer)) << c.what;
        EXPECT_FALSE(flags.saveFrameRequest) << c.what;
        EXPECT_EQ(writer.fileNumber(), 1) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir.file("a000001.png"))) << c.what;
    }
}

TEST_F(FrameCaptureTest, UnresolvedMultisampledPictureIsNotSaved)
{
    std::string error;
    surface = HeadlessSurface::create(kSize, kSize, 4, error);
    ASSERT_TRUE(surface) << error;
    // Replacing the fixture's surface may have left no context current.
    ASSERT_TRUE(surface->makeCurrent());
    TempDir dir;
    FrameImageWriter writer;
    writer.setBaseName(dir.file("a"));
    drawHalves();
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    ASSERT_EQ(sampleBuffers, 1);
    EXPECT_FALSE(writer.savePng());
    EXPECT_FALSE(writer.error().empty());
    EXPECT_EQ(writer.fileNumber(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("a000001.png")));
}
