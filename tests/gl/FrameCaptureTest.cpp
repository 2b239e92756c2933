/*
 * Draws a red upper and a blue lower half and passes the picture through captureFrame, or straight
 * to the image writer, then decodes the resulting PNG or film. CaptureFlags carries the request
 * and says which outputs are wanted; the writer numbers its files, and the film needs a name and a
 * size before its first frame. The tests also check what must not happen: no file, and no number
 * used up, when nothing is saved.
 */
#include "GLTest.h"

#include "DecodedPng.h"
#include "output/DecodedFilm.h"

#include "output/AviWriter.h"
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
    // Smaller than the surface, so the size of the PNG shows that the viewport is what gets saved.
    glViewport(0, 0, 20, 10);
    drawHalves();
    CaptureFlags flags;
    flags.saveFrameRequest = true;
    AviWriter film;
    ASSERT_TRUE(captureFrame(flags, writer, film).none()) << writer.error();
    EXPECT_FALSE(flags.saveFrameRequest);
    // Numbering starts at 1 and moves on after a successful save, so the file just written is
    // a000001.
    EXPECT_EQ(writer.fileNumber(), 2);

    DecodedPng png = decodePng(dir.file("a000001.png"));
    const int width = png.width, height = png.height;
    const std::vector<unsigned char>& rgb = png.rgb;
    ASSERT_EQ(width, 20);
    ASSERT_EQ(height, 10);
    // Start of the bottom row: 9 * 20 * 3 = byte 540. GL reads rows bottom first, so without a
    // flip the two colours checked below would change places.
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
        bool aviFrames;
    };
    const Case cases[] = {
        {"no request", false, true, true},
        {"images and film off", true, false, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        FrameImageWriter writer;
        writer.setBaseName(dir.file("a"));
        drawHalves();
        AviWriter film;
        // Named so that a film opened by mistake would leave a file to find.
        film.setFileName(dir.file("film.avi"));
        CaptureFlags flags{c.request, c.imageFiles, c.aviFrames};
        EXPECT_TRUE(captureFrame(flags, writer, film).none()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir.file("film.avi"))) << c.what;
        // The request is cleared even when no output is wanted; otherwise it would stay pending
        // and fire once an output is switched on.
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
    // Makes sure the surface really is multisampled; glReadPixels fails on such a frame buffer
    // until it is resolved, which is the failure wanted here.
    ASSERT_EQ(sampleBuffers, 1);
    EXPECT_FALSE(writer.savePng());
    EXPECT_FALSE(writer.error().empty());
    // A failed save keeps its number, so the next good one leaves no gap.
    EXPECT_EQ(writer.fileNumber(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("a000001.png")));
}

TEST_F(FrameCaptureTest, RecordedFramesGoToTheFilmTopRowFirst)
{
    TempDir dir;
    FrameImageWriter writer;
    writer.setBaseName(dir.file("a"));
    AviWriter film;
    film.setFileName(dir.file("film.avi"));
    film.setSize(kSize, kSize);
    drawHalves();
    for (int i = 0; i < 3; ++i) {
        // Built anew for each frame, because captureFrame clears the request. Image files are off,
        // which is why the writer's number is still 1 afterwards.
        CaptureFlags flags{true, false, true};
        ASSERT_TRUE(captureFrame(flags, writer, film).none()) << film.error();
    }
    EXPECT_EQ(writer.fileNumber(), 1);
    // The film is closed before it is decoded, so that the file is complete.
    ASSERT_TRUE(film.close()) << film.error();

    DecodedFilm decoded = decodeFilm(dir.file("film.avi"));
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.frames, 3);
    // Thresholds rather than exact values leave room for lossy compression. Red near the top and
    // blue near the bottom show the rows are the right way up.
    EXPECT_GT(decoded.pixel(kSize / 2, 2)[0], 200);
    EXPECT_GT(decoded.pixel(kSize / 2, kSize - 3)[2], 200);
}

// The picture still goes to its image file; the film says why it refused.
TEST_F(FrameCaptureTest, PictureOfAnotherSizeIsRefusedByTheFilmAndSaid)
{
    TempDir dir;
    FrameImageWriter writer;
    writer.setBaseName(dir.file("a"));
    AviWriter film;
    film.setFileName(dir.file("film.avi"));
    // One pixel narrower than the picture, which is enough for the film to refuse it.
    film.setSize(kSize - 1, kSize);
    drawHalves();
    CaptureFlags flags{true, true, true};
    CaptureFailures failures = captureFrame(flags, writer, film);
    // The two outputs fail separately: the film's refusal neither stops the image file nor shows
    // up in its error.
    EXPECT_TRUE(failures.image.empty());
    EXPECT_NE(failures.film.find("not recorded"), std::string::npos) << failures.film;
    EXPECT_FALSE(film.isOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.file("film.avi")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("a000001.png")));
}
