// The view's film writer: its settings, when it closes, and what it refuses.

#include "output/AviWriter.h"

#include "DecodedFilm.h"
#include "data/TestFiles.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 24;

// A writer of a small film in a fresh folder whose chooser answers as told
// and counts the times it was asked.
struct SmallFilm {
    SmallFilm()
    {
        // No file is opened here: the first write does that, and asks the chooser on the way.
        writer.setFileName(dir.file("film.avi"));
        writer.setSize(kWidth, kHeight);
        // The chooser holds a pointer to this object, so a SmallFilm must stay where it was built
        // and not be copied or moved.
        writer.setCodecChooser([this](const std::string& name, FilmCodecChoice& choice) {
            ++asked;
            askedFor = name;
            // A null codec leaves the writer's own proposal in the choice.
            if (codec)
                choice.codec = codec;
            return chooses;
        });
    }

    bool write() { return writer.writeFrame(picture.data(), kWidth, kHeight); }

    // Declared before the writer so that it is destroyed after it: the writer goes while its
    // folder object still exists.
    TempDir dir;
    AviWriter writer;
    // Plain grey at three bytes a pixel: 32 * 24 * 3 = 2304 bytes.
    std::vector<unsigned char> picture = std::vector<unsigned char>(kWidth * kHeight * 3, 128);
    bool chooses = true;
    const char* codec = nullptr;
    int asked = 0;
    std::string askedFor;
};

}  // namespace

TEST(AviWriterTest, StartsClosedWithItsDefaults)
{
    AviWriter writer;
    EXPECT_EQ(writer.frameRate(), 15);
    EXPECT_EQ(writer.width(), 640);
    EXPECT_EQ(writer.height(), 480);
    EXPECT_EQ(writer.fileName(), "output.avi");
    EXPECT_FALSE(writer.isOpen());
    // With no film open, close and reopen report failure instead of quietly succeeding.
    EXPECT_FALSE(writer.close());
    EXPECT_FALSE(writer.reopen());
}

TEST(AviWriterTest, FrameRateIsNeverBelowOne)
{
    for (int rate : {0, -5}) {
        AviWriter writer;
        writer.setFrameRate(rate);
        EXPECT_EQ(writer.frameRate(), 1) << rate;
    }
}

TEST(AviWriterTest, OnlyAChangedSettingClosesTheFilm)
{
    struct Case {
        const char* what;
        std::function<void(AviWriter&)> change;
        bool staysOpen;
    };
    // The "same" cases repeat the values in force, 15 being the default rate. The others must
    // close the film, which also sets the frame count back to 0.
    const Case cases[] = {
        {"same size", [](AviWriter& w) { w.setSize(kWidth, kHeight); }, true},
        {"same rate", [](AviWriter& w) { w.setFrameRate(15); }, true},
        {"same name", [](AviWriter& w) { w.setFileName(w.fileName()); }, true},
        {"new size", [](AviWriter& w) { w.setSize(kWidth, kHeight + 2); }, false},
        {"new rate", [](AviWriter& w) { w.setFrameRate(25); }, false},
        {"new name", [](AviWriter& w) { w.setFileName(w.fileName() + ".avi"); }, false},
    };
    for (const Case& c : cases) {
        SmallFilm film;
        ASSERT_TRUE(film.write()) << film.writer.error();
        c.change(film.writer);
        EXPECT_EQ(film.writer.isOpen(), c.staysOpen) << c.what;
        EXPECT_EQ(film.writer.framesWritten(), c.staysOpen ? 1 : 0) << c.what;
    }
}

// A film that a new size or rate finishes is kept: the frames after go to
// the next numbered film, never over the one recorded.
TEST(AviWriterTest, AFilmFinishedByANewSizeOrRateIsKept)
{
    // Three frames go to film.avi; the new rate moves on to film-2.avi, which gets one frame; the
    // new height moves on to film-3.avi. No frame is written there, so the next change of rate
    // keeps that name.
    SmallFilm film;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(film.write()) << film.writer.error();
    ASSERT_TRUE(film.writer.setFrameRate(25));
    EXPECT_EQ(film.writer.fileName(), film.dir.file("film-2.avi"));
    ASSERT_TRUE(film.write()) << film.writer.error();
    ASSERT_TRUE(film.writer.setSize(kWidth, kHeight + 2));
    EXPECT_EQ(film.writer.fileName(), film.dir.file("film-3.avi"));
    // A film that holds no frame yet is started again under its own name.
    ASSERT_TRUE(film.writer.setFrameRate(10));
    EXPECT_EQ(film.writer.fileName(), film.dir.file("film-3.avi"));
    EXPECT_EQ(decodeFilm(film.dir.file("film.avi")).frames, 3);
    EXPECT_EQ(decodeFilm(film.dir.file("film-2.avi")).frames, 1);
}

TEST(AviWriterTest, FramesAreAppendedInTheChosenCodecAtTheFilmsRate)
{
    SmallFilm film;
    film.codec = "ffv1";
    // Raised to 1 by the writer, which is why the decoded film runs at 1.0.
    film.writer.setFrameRate(0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(film.write()) << film.writer.error();
    EXPECT_EQ(film.writer.framesWritten(), 3);
    // The chooser is asked when a film is opened, not for each frame.
    EXPECT_EQ(film.asked, 1);
    EXPECT_EQ(film.askedFor, film.dir.file("film.avi"));
    // The film must be finished before it is decoded.
    ASSERT_TRUE(film.writer.close()) << film.writer.error();

    DecodedFilm decoded = decodeFilm(film.dir.file("film.avi"));
    EXPECT_EQ(decoded.codec, "ffv1");
    EXPECT_EQ(decoded.frames, 3);
    EXPECT_EQ(decoded.width, kWidth);
    EXPECT_DOUBLE_EQ(decoded.frameRate, 1.0);
}

// An explicit open or reopen overwrites the file under its own name, unlike a change of rate or
// size. The chooser is asked at the first write, at open and at reopen, hence 3, and only the one
// frame written after the reopen is left in the file.
TEST(AviWriterTest, OpeningTheSameNameAgainStartsTheFileAnew)
{
    SmallFilm film;
    ASSERT_TRUE(film.write());
    ASSERT_TRUE(film.write());
    ASSERT_TRUE(film.writer.open()) << film.writer.error();
    EXPECT_EQ(film.writer.framesWritten(), 0);
    ASSERT_TRUE(film.write());
    ASSERT_TRUE(film.writer.reopen());
    EXPECT_EQ(film.asked, 3);
    ASSERT_TRUE(film.write());
    ASSERT_TRUE(film.writer.close());
    EXPECT_EQ(decodeFilm(film.dir.file("film.avi")).frames, 1);
}

TEST(AviWriterTest, CancelledChooserLeavesItClosedAndAsksAgainAtTheNextFrame)
{
    SmallFilm film;
    film.chooses = false;
    EXPECT_FALSE(film.write());
    EXPECT_FALSE(film.writer.isOpen());
    EXPECT_FALSE(film.writer.error().empty());
    // The chooser is asked before the file is created, so a cancelled choice leaves nothing on the
    // disk.
    EXPECT_FALSE(std::filesystem::exists(film.dir.file("film.avi")));
    film.chooses = true;
    EXPECT_TRUE(film.write()) << film.writer.error();
    EXPECT_EQ(film.asked, 2);
}

TEST(AviWriterTest, RefusedFramesAndFilesSayWhy)
{
    struct Case {
        const char* what;
        std::string name;
        int width;
        bool chooserAsked;
    };
    // Size and file name are checked before the chooser is asked, so the user isn't bothered for a
    // film that cannot start. A missing folder comes to light only after the choice.
    const Case cases[] = {
        {"picture one pixel wider", "film.avi", kWidth + 1, false},
        {"not a film name", "film.mov", kWidth, false},
        {"folder missing", "gone/film.avi", kWidth, true},
    };
    for (const Case& c : cases) {
        SmallFilm film;
        film.writer.setFileName(film.dir.file(c.name));
        // Sized for the width passed in, so that even the refused picture is backed by enough
        // memory.
        std::vector<unsigned char> picture(static_cast<std::size_t>(c.width) * kHeight * 3);
        EXPECT_FALSE(film.writer.writeFrame(picture.data(), c.width, kHeight)) << c.what;
        EXPECT_FALSE(film.writer.isOpen()) << c.what;
        EXPECT_FALSE(film.writer.error().empty()) << c.what;
        EXPECT_EQ(film.asked > 0, c.chooserAsked) << c.what;
        EXPECT_FALSE(std::filesystem::exists(film.dir.file(c.name))) << c.what;
    }
}

namespace {

// Exit code 0 when a film that runs out of room says so, as a frame is
// written or as it is finished, and is closed.
int filmWithoutRoom()
{
    // By default this signal ends the process; ignored, it lets the write past the limit fail with
    // an error the writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // 16384 bytes for each file. Eight pictures of 2304 bytes already make 18432, so 40 are far
    // too many.
    rlimit limit{16384, 16384};
    setrlimit(RLIMIT_FSIZE, &limit);
    SmallFilm film;
    // Uncompressed, because a codec could squeeze the plain grey pictures below the limit.
    film.codec = "rawvideo";
    bool failed = false;
    for (int i = 0; i < 40 && !failed; ++i)
        failed = !film.write();
    // FFmpeg may hold the bytes until the film is finished.
    failed = failed || !film.writer.close();
    // Exit code 1 means no failure, a film left open or no reason given; 2 means a reason that
    // does not name the film.
    if (!failed || film.writer.isOpen() || film.writer.error().empty())
        return 1;
    // The failure is kept, not replaced by one of closing what was left.
    return film.writer.error().find("film.avi") != std::string::npos ? 0 : 2;
}

}  // namespace

TEST(AviWriterDeathTest, AFullDiskClosesTheFilmWithAReason)
{
    // Runs in a child process, so the file size limit and the ignored signal do not reach the
    // other tests.
    EXPECT_EXIT(std::exit(filmWithoutRoom()), ::testing::ExitedWithCode(0), "");
}
