// Films written with FFmpeg and read back as a player would.

#include "output/FilmEncoder.h"
#include "output/FilmRecorder.h"

#include "DecodedFilm.h"
#include "data/TestFiles.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

// Red over the top half, blue over the bottom: shows which way up a film is.
std::vector<unsigned char> halves(int width, int height)
{
    // The buffer starts as zeros and green is never set, so a top pixel is (220, 0, 20) and a
    // bottom one (20, 0, 220).
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = y < height / 2 ? 220 : 20;
            p[2] = y < height / 2 ? 20 : 220;
        }
    return rgb;
}

// Stops at the first failure and leaves the encoder's reason in error. The result of close()
// counts too, since a film that cannot be finished is not a written one.
bool writeFilm(const std::string& path, int width, int height, int frames, const FilmCodecChoice& codec,
               std::string& error, int frameRate = 12)
{
    FilmEncoder film;
    if (!film.open(path, width, height, frameRate, codec, error))
        return false;
    const std::vector<unsigned char> rgb = halves(width, height);
    for (int i = 0; i < frames; ++i)
        if (!film.writeFrame(rgb.data(), width, height, error))
            return false;
    return film.close(error);
}

// Samples the middle column at a quarter and three quarters of the height, far from the edge
// between the colours: rows 12 and 36 of 48. The limits of 150 and 90 lie well inside 220 and 20,
// because lossy codecs shift the values. A failed ASSERT here leaves only this helper, not the
// test that called it.
void expectRedAboveBlue(const DecodedFilm& film)
{
    ASSERT_FALSE(film.first.empty());
    const auto top = film.pixel(film.width / 2, film.height / 4);
    const auto bottom = film.pixel(film.width / 2, 3 * film.height / 4);
    EXPECT_GT(top[0], 150);
    EXPECT_LT(top[2], 90);
    EXPECT_GT(bottom[2], 150);
    EXPECT_LT(bottom[0], 90);
}

TEST(FilmEncoderTest, EveryOfferedCodecWritesAFilmThatPlaysTheRightWayUp)
{
    TempDir dir;
    for (const char* name : {"film.avi", "film.mp4", "film.mkv"}) {
        const std::vector<FilmCodec> codecs = filmCodecsFor(name);
        ASSERT_FALSE(codecs.empty()) << name;
        for (const FilmCodec& codec : codecs) {
            SCOPED_TRACE(std::string(name) + " " + codec.name);
            // The codec goes in front, so each film gets its own file while the name still ends in
            // the extension that chooses the container.
            const std::string path = dir.file(codec.name + "-" + name);
            std::string error;
            ASSERT_TRUE(writeFilm(path, 64, 48, 5, {codec.name, 80}, error)) << error;
            const DecodedFilm film = decodeFilm(path);
            ASSERT_TRUE(film.opened);
            EXPECT_EQ(film.frames, 5);
            EXPECT_EQ(film.width, 64);
            EXPECT_EQ(film.height, 48);
            // 12 is the default rate of writeFilm.
            EXPECT_DOUBLE_EQ(film.frameRate, 12);
            expectRedAboveBlue(film);
        }
    }
    // The loop above tests whatever codecs are offered, however few. These four must be among
    // those for AVI, and further ones are allowed.
    std::vector<std::string> avi;
    for (const FilmCodec& codec : filmCodecsFor("a.avi"))
        avi.push_back(codec.name);
    for (const char* wanted : {"mjpeg", "mpeg4", "ffv1", "rawvideo"})
        EXPECT_NE(std::find(avi.begin(), avi.end(), wanted), avi.end()) << wanted;
}

TEST(FilmEncoderTest, TheDefaultsAreMjpegForAviAndH264ElsewhereWhenPresent)
{
    EXPECT_EQ(defaultFilmCodec("a.AVI").codec, "mjpeg");
    // Which encoders exist depends on the FFmpeg libraries in use, so either answer is right for
    // MP4.
    const std::string mp4 = defaultFilmCodec("a.mp4").codec;
    EXPECT_TRUE(mp4 == "libx264" || mp4 == "mpeg4") << mp4;
    // Letter case in the extension does not matter. An unsupported extension, or a name that has
    // no dot at all, gives an empty container name.
    EXPECT_EQ(filmContainerFor("x.Mkv"), "matroska");
    EXPECT_EQ(filmContainerFor("x.mov"), "");
    EXPECT_EQ(filmContainerFor("avi"), "");
}

// H.264 in 4:2:0 needs even sizes: the last row and column are repeated.
TEST(FilmEncoderTest, OddSizesArePaddedForSubsampledColour)
{
    TempDir dir;
    std::string error;
    const std::string path = dir.file("odd.mp4");
    ASSERT_TRUE(writeFilm(path, 65, 49, 3, defaultFilmCodec(path), error)) << error;
    const DecodedFilm film = decodeFilm(path);
    EXPECT_EQ(film.frames, 3);
    // 65 by 49 is rounded up to the next even size, 66 by 50.
    EXPECT_EQ(film.width, 66);
    EXPECT_EQ(film.height, 50);
    expectRedAboveBlue(film);
    // Columns count from 0, so column 65 is the 66th, which exists only through the padding. In
    // the top row it must be red like its neighbour.
    EXPECT_GT(film.pixel(65, 0)[0], 150);  // the repeated column
}

TEST(FilmEncoderTest, APictureOfAnotherSizeIsRefusedAndTheFilmStillPlays)
{
    TempDir dir;
    const std::string path = dir.file("sizes.avi");
    {
        // The encoder lives in its own block so that its destructor has finished the file before
        // decodeFilm reads it.
        FilmEncoder film;
        std::string error;
        ASSERT_TRUE(film.open(path, 64, 48, 0, {"mjpeg", 75}, error)) << error;
        const std::vector<unsigned char> rgb = halves(64, 48), small = halves(32, 32);
        ASSERT_TRUE(film.writeFrame(rgb.data(), 64, 48, error)) << error;
        // The refused picture must neither count nor end the film: the good frames before and
        // after it give 2 frames written and 2 decoded.
        EXPECT_FALSE(film.writeFrame(small.data(), 32, 32, error));
        EXPECT_NE(error.find("32x32 does not fit a film of 64x48"), std::string::npos) << error;
        ASSERT_TRUE(film.writeFrame(rgb.data(), 64, 48, error)) << error;
        EXPECT_EQ(film.framesWritten(), 2);
        // Closed by going out of scope, as on an early return.
    }
    const DecodedFilm film = decodeFilm(path);
    EXPECT_EQ(film.frames, 2);
    EXPECT_DOUBLE_EQ(film.frameRate, 1);  // a rate of 0 is 1
}

TEST(FilmEncoderTest, FilmsThatCannotBeStartedSayWhyAndLeaveNoFile)
{
    TempDir dir;
    struct Case {
        std::string path;
        FilmCodecChoice codec;
        const char* says;
    };
    // One case for each way to fail: an unsupported extension, a folder that does not exist, an
    // unknown encoder, and a known codec that the container cannot hold.
    const Case cases[] = {
        {dir.file("film.mov"), {"mjpeg", 75}, "must end in .avi, .mp4 or .mkv"},
        {dir.file("missing/film.avi"), {"mjpeg", 75}, "cannot be created"},
        {dir.file("film.avi"), {"no-such-codec", 75}, "has no no-such-codec encoder"},
        {dir.file("film.mp4"), {"ffv1", 75}, "ffv1 cannot go into this kind of film"},
    };
    for (const Case& c : cases) {
        FilmEncoder film;
        std::string error;
        EXPECT_FALSE(film.open(c.path, 64, 48, 25, c.codec, error)) << c.path;
        // The message has to give both the reason and the path, so that a user with several films
        // knows which one failed.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_FALSE(film.isOpen());
        EXPECT_FALSE(std::filesystem::exists(c.path)) << c.path;
    }
}

// The recorder encodes on its worker; its first failure stops the film,
// which keeps what was written before.
TEST(FilmEncoderTest, TheRecorderKeepsOrderAndItsFirstFailure)
{
    TempDir dir;
    const std::string path = dir.file("queued.mkv");
    FilmEncoder encoder;
    std::string error;
    ASSERT_TRUE(encoder.open(path, 64, 48, 25, {"ffv1", 75}, error)) << error;
    FilmRecorder recorder(encoder);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(recorder.push(halves(64, 48), 64, 48, error)) << error;
    // The result is left unchecked on purpose: push() hands the picture to the worker, so the size
    // error may only show up in a later call.
    recorder.push(halves(32, 32), 32, 32, error);
    bool refused = false;
    // How soon the worker meets the bad picture is a matter of timing. Good pictures are pushed
    // until one is refused, at most 50 times so that the test ends even if none is.
    for (int i = 0; i < 50 && !refused; ++i)
        refused = !recorder.push(halves(64, 48), 64, 48, error);
    EXPECT_TRUE(refused);
    EXPECT_NE(error.find("does not fit"), std::string::npos) << error;
    std::string finished;
    EXPECT_FALSE(recorder.finish(finished));
    // finish() must repeat the failure that push() reported, not replace it with a later one.
    EXPECT_EQ(finished, error);
    const DecodedFilm film = decodeFilm(path);
    // Only the six pictures before the bad one are in the film; good ones queued after it are
    // dropped.
    EXPECT_EQ(film.frames, 6);
    expectRedAboveBlue(film);
}

// Exit code 0 when a film that runs out of room says so.
int filmWithoutRoom(const std::string& path)
{
    // By default SIGXFSZ kills a process that writes past its file size limit. With the signal
    // ignored the write fails with an error instead, which the encoder can report as it would a
    // full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // 16384 bytes is less than a single raw frame: 256 by 256 is 65536 pixels, so even one byte
    // for each would not fit.
    rlimit limit{16384, 16384};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool written = writeFilm(path, 256, 256, 40, {"rawvideo", 75}, error);
    return !written && error.find("film \"" + path + "\"") != std::string::npos ? 0 : 1;
}

TEST(FilmEncoderDeathTest, AFullDiskIsAFailureWithAReason)
{
    TempDir dir;
    const std::string path = dir.file("full.avi");
    // The statement runs in a child process, so the size limit and the ignored signal do not reach
    // the other tests.
    EXPECT_EXIT(std::exit(filmWithoutRoom(path)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
