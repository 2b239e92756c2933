// Film segments joined by copying their frames, and the segments refused.

#include "output/FilmJoin.h"

#include "DecodedFilm.h"
#include "OutputFiles.h"
#include "data/TestFiles.h"
#include "output/FilmEncoder.h"
#include "output/FilmSegments.h"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A bar that moves a little each frame, so that H.264 reorders frames.
std::vector<unsigned char> picture(int width, int height, int frame)
{
    // All bytes start at 255, which is white, and clearing red turns the bar cyan. At width 64 the
    // bar is 16 wide and moves 3 columns left each frame, wrapping round: columns 0-15 in frame 0,
    // then 0-12 and 61-63 in frame 1.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x + 3 * frame) % width < width / 4)
                rgb[(static_cast<std::size_t>(y) * width + x) * 3] = 0;
    return rgb;
}

// The tests fill this by position, as in {5, 80, 48, 10, "", "..."}, so the order of the fields
// matters: width and height swapped would still compile.
struct Segment {
    int frames = 3;
    int width = 64;
    int height = 48;
    int rate = 10;
    std::string codec;  // empty: the film's default
    std::string comment;
};

// Returns the path so that calls can stand inside lists of segments. It uses EXPECT because a
// fatal ASSERT needs a function that returns void.
std::string writeSegment(const std::string& path, const Segment& s)
{
    FilmEncoder film;
    std::string error;
    FilmCodecChoice codec = s.codec.empty() ? defaultFilmCodec(path) : FilmCodecChoice{s.codec, 75};
    EXPECT_TRUE(film.open(path, s.width, s.height, s.rate, codec, error, s.comment)) << error;
    for (int i = 0; i < s.frames; ++i)
        EXPECT_TRUE(film.writeFrame(picture(s.width, s.height, i).data(), s.width, s.height, error)) << error;
    EXPECT_TRUE(film.close(error)) << error;
    return path;
}

// Segments of 2, 5 and 1 frames saying which frames of an 8-frame run.
std::vector<std::string> threeSegments(const TempDir& dir, const std::string& extension)
{
    // The number of frames written must agree with the range in the comment: 1-2 is two frames,
    // 3-7 is five and 8-8 is one.
    return {writeSegment(dir.file("a" + extension), {2, 64, 48, 10, "", "granulux frames 1-2 of 1-8"}),
            writeSegment(dir.file("b" + extension), {5, 64, 48, 10, "", "granulux frames 3-7 of 1-8"}),
            writeSegment(dir.file("c" + extension), {1, 64, 48, 10, "", "granulux frames 8-8 of 1-8"})};
}

TEST(FilmJoin, EveryFrameOfEverySegmentPlaysInTheJoinedFilm)
{
    for (const std::string extension : {".mp4", ".mkv", ".avi"}) {
        SCOPED_TRACE(extension);
        TempDir dir;
        std::vector<std::string> segments = threeSegments(dir, extension);
        std::string error;
        int frames = 0;
        ASSERT_TRUE(joinFilms(dir.file("film" + extension), segments, frames, error)) << error;
        EXPECT_EQ(frames, 8);
        DecodedFilm film = decodeFilm(dir.file("film" + extension));
        EXPECT_EQ(film.frames, 8);
        EXPECT_EQ(film.width, 64);
        EXPECT_DOUBLE_EQ(film.frameRate, 10);
        // The .part name must be gone once the join has succeeded.
        EXPECT_FALSE(std::filesystem::exists(dir.file("film" + extension + ".part")));
        // The joined film must itself be readable as a segment, with all 2 + 5 + 1 = 8 frames
        // counted.
        FilmSegment joined;
        ASSERT_TRUE(readFilmSegment(dir.file("film" + extension), joined, error)) << error;
        EXPECT_EQ(joined.frames, 8);
    }
}

// Whatever is wrong is named, and no film is written: an older one stays.
TEST(FilmJoin, SegmentsThatDoNotFitAreRefused)
{
    TempDir dir;
    std::vector<std::string> good = threeSegments(dir, ".mp4");
    auto other = [&](const std::string& name, Segment s) { return writeSegment(dir.file(name), s); };
    // The first half of the bytes of a good segment, as an interrupted copy would leave it.
    const std::string cut = dir.write("cut.mp4", readBytes(good[1]).substr(0, readBytes(good[1]).size() / 2));
    struct Case {
        std::vector<std::string> segments;
        std::string error;
    };
    // Each text is a part of the expected message, and mostly starts with the name of the segment
    // at fault. A gap is reported at the segment next to it: after 1-2 comes 8-8, so c.mp4 is told
    // that 3 to 7 are missing, while a run that stops at 7 of 8 is reported at b.mp4. short.mp4
    // has 4 frames where 3-7 promises 7 - 3 + 1 = 5.
    const Case cases[] = {
        {{good[0], dir.file("gone.mp4"), good[2]}, "\"" + dir.file("gone.mp4") + "\": No such file"},
        {{good[0], cut, good[2]}, "\"" + cut + "\""},
        {{good[0], other("wide.mp4", {5, 80, 48, 10, "", "granulux frames 3-7 of 1-8"}), good[2]},
         "wide.mp4\": is h264, 80x48, 10 frames/s, not h264, 64x48, 10 frames/s"},
        {{good[0], other("fast.mp4", {5, 64, 48, 25, "", "granulux frames 3-7 of 1-8"}), good[2]}, "fast.mp4\": is"},
        {{good[0], other("mpeg4.mp4", {5, 64, 48, 10, "mpeg4", "granulux frames 3-7 of 1-8"}), good[2]},
         "mpeg4.mp4\": is mpeg4"},
        {{good[0], good[2]}, "c.mp4\": frames 3 to 7 are in no segment before it: one is missing"},
        {{good[0], good[1]}, "b.mp4\": frames 8 to 8 are in no segment after it: one is missing"},
        {{good[0], good[0], good[1], good[2]}, "a.mp4\": holds frames that an earlier segment holds"},
        {{good[0], other("short.mp4", {4, 64, 48, 10, "", "granulux frames 3-7 of 1-8"}), good[2]},
         "short.mp4\": holds 4 frames, not the 5 it says"},
        {{good[0], other("plain.mp4", {5, 64, 48, 10, "", ""}), good[2]},
         "plain.mp4\": is no part of the same frames 1 to 8"},
        {{good[0], other("another.mp4", {5, 64, 48, 10, "", "granulux frames 3-7 of 1-8 run 00000000000000ff"}),
          good[2]},
         "another.mp4\": is a part of another run than \"" + good[0] + "\""},
        {{}, "no segments to join"},
    };
    // An older film already has the target name, and each refusal must leave its bytes as they
    // were.
    const std::string film = dir.write("film.mp4", "an older film");
    for (const Case& c : cases) {
        std::string error;
        int frames = 0;
        EXPECT_FALSE(joinFilms(film, c.segments, frames, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error << "\nexpected: " << c.error;
        EXPECT_EQ(readBytes(film), "an older film");
        EXPECT_FALSE(std::filesystem::exists(film + ".part"));
    }
}

// The joined film goes to its name and nowhere else: not over one of its
// own segments, not through a link planted at its name, and a name that
// FFmpeg would take for a protocol is a file of that name.
TEST(FilmJoin, TheFilmGoesOnlyWhereAsked)
{
    TempDir dir;
    std::vector<std::string> segments = threeSegments(dir, ".mp4");
    // Kept to show that the refusal comes before anything is written over the segment.
    const std::string first = readBytes(segments[0]);
    std::string error;
    int frames = 0;
    EXPECT_FALSE(joinFilms(segments[0], segments, frames, error));
    EXPECT_NE(error.find("is one of the segments to join"), std::string::npos) << error;
    EXPECT_EQ(readBytes(segments[0]), first);

    const std::string victim = dir.write("victim.txt", "keep me");
    const std::string planted = dir.file("film.mp4");
    // The film's name is now a link to victim.txt. The join has to replace the link itself:
    // writing through it would destroy the victim's text.
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    ASSERT_TRUE(joinFilms(planted, segments, frames, error)) << error;
    EXPECT_EQ(readBytes(victim), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(planted));
    EXPECT_EQ(decodeFilm(planted).frames, 8);

    const std::filesystem::path was = std::filesystem::current_path();
    // The name must be given without a folder, or it would not begin with "pipe:" and would not
    // look like a protocol. Hence the change of working directory.
    std::filesystem::current_path(dir.file(""));
    // EXPECT rather than ASSERT, so that the working directory is put back even when the join
    // fails.
    EXPECT_TRUE(joinFilms("pipe:1.mp4", segments, frames, error)) << error;
    std::filesystem::current_path(was);
    EXPECT_EQ(decodeFilm(dir.file("pipe:1.mp4")).frames, 8);
    // Nothing but the films is left in the folder.
    int files = 0;
    // Counts names that begin with a dot, which is how a hidden temporary file would show up.
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("")))
        files += entry.path().filename().string()[0] == '.';
    EXPECT_EQ(files, 0);
}

// A film cut short must not pass for a shorter one, whatever its container.
TEST(FilmJoin, ASegmentCutShortIsNoShorterSegment)
{
    for (const std::string extension : {".mp4", ".mkv", ".avi"}) {
        TempDir dir;
        // With an empty comment there is no stated range to compare with, so the cut has to be
        // noticed from the file itself.
        const std::string whole = writeSegment(dir.file("whole" + extension), {20, 64, 48, 10, "", ""});
        const std::string bytes = readBytes(whole);
        // The three cuts fall early, past the middle and close to the end of the file, and none
        // may be accepted with just the frames that are left.
        for (double kept : {0.3, 0.6, 0.9}) {
            SCOPED_TRACE(extension + " " + std::to_string(kept));
            const std::string cut = dir.write("cut" + extension, bytes.substr(0, std::size_t(bytes.size() * kept)));
            FilmSegment segment;
            std::string error;
            EXPECT_FALSE(readFilmSegment(cut, segment, error)) << segment.frames << " frames";
            EXPECT_NE(error.find(cut), std::string::npos) << error;
        }
    }
}

}  // namespace
