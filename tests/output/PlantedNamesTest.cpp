// Outputs written at names where someone planted a link: the link is
// replaced by the output, the file it pointed at is left alone, and nothing
// but the output is left behind.

#include "OutputFiles.h"
#include "data/TestFiles.h"
#include "output/FilmEncoder.h"
#include "output/GreyDump.h"
#include "output/PngFile.h"

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const std::vector<unsigned char> kPicture(16 * 8 * 3, 128);

bool writeFilm(const std::string& name, std::string& error)
{
    FilmEncoder film;
    return film.open(name, 16, 8, 5, defaultFilmCodec(name), error) && film.writeFrame(kPicture.data(), 16, 8, error) &&
        film.close(error);
}

struct Writer {
    const char* what;
    const char* name;
    std::function<bool(const std::string&, std::string&)> write;
};

const Writer kWriters[] = {
    {"PNG", "picture.png", [](const std::string& n, std::string& e) { return writePng(n, 16, 8, kPicture.data(), e); }},
    {"grey dump", "picture.txt",
     [](const std::string& n, std::string& e) {
         return writeGreyDump(n, 16, 8, kPicture.data(), e) == DumpResult::written;
     }},
    {"film", "film.mkv", writeFilm},
};

// Files in the folder other than those named.
int strayFiles(const TempDir& dir, std::initializer_list<std::string> known)
{
    int stray = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("")))
        stray += std::find(known.begin(), known.end(), entry.path().filename().string()) == known.end();
    return stray;
}

TEST(PlantedNames, ALinkAtTheNameIsReplacedNotFollowed)
{
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.what);
        TempDir dir;
        const std::string victim = dir.write("victim", "keep me");
        const std::string name = dir.file(w.name);
        ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0);
        std::string error;
        ASSERT_TRUE(w.write(name, error)) << error;
        EXPECT_EQ(readBytes(victim), "keep me");
        EXPECT_FALSE(std::filesystem::is_symlink(name));
        EXPECT_GT(std::filesystem::file_size(name), 0u);
        EXPECT_EQ(strayFiles(dir, {"victim", w.name}), 0);
        // Made as any file the user makes: readable by others under umask 022.
        struct stat st {};
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666u & ~0022u);
    }
}

// A name FFmpeg would read as a protocol ("pipe:", "file:") is a file name.
TEST(PlantedNames, AFilmNameIsAFileName)
{
    TempDir dir;
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(dir.file(""));
    std::string error;
    EXPECT_TRUE(writeFilm("pipe:1.mkv", error)) << error;
    EXPECT_TRUE(writeFilm("file:y.mkv", error)) << error;
    std::filesystem::current_path(was);
    EXPECT_GT(std::filesystem::file_size(dir.file("pipe:1.mkv")), 0u);
    EXPECT_GT(std::filesystem::file_size(dir.file("file:y.mkv")), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("y.mkv")));
}

// A failed write leaves no temporary file and the old output as it was.
TEST(PlantedNames, AFailedWriteLeavesTheOldFile)
{
    TempDir dir;
    const std::string name = dir.write("film.mp4", "an older film");
    FilmEncoder film;
    std::string error;
    EXPECT_FALSE(film.open(name, 16, 8, 5, FilmCodecChoice{"no such codec", 75}, error));
    EXPECT_EQ(readBytes(name), "an older film");
    EXPECT_EQ(strayFiles(dir, {"film.mp4"}), 0);
}

}  // namespace
