#include "output/FrameImageWriter.h"
#include "output/PngWriteQueue.h"

#include "data/TestFiles.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

// Files may not grow past this in the child process, which is how a full
// disk looks to a writer (EFBIG instead of ENOSPC).
constexpr rlim_t kRoom = 4096;

std::vector<unsigned char> noise(int width, int height)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    unsigned value = 7;
    for (unsigned char& c : rgb) {
        value = value * 1103515245u + 12345u;
        c = static_cast<unsigned char>(value >> 16);
    }
    return rgb;
}

// Exit code 0 when the save is reported as failed with a reason.
int saveWithoutRoom(const std::string& base, const std::vector<unsigned char>& rgb, bool queued)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{kRoom, kRoom};
    setrlimit(RLIMIT_FSIZE, &limit);
    FrameImageWriter writer;
    writer.setBaseName(base);
    writer.setAsciiDump(true);
    PngWriteQueue queue;
    if (queued)
        writer.setQueue(&queue);
    bool saved = writer.saveImage(100, 100, rgb);
    std::string error;
    if (queued)
        saved = queue.finish(error);
    else
        error = writer.error();
    return !saved && !error.empty() ? 0 : 1;
}

}  // namespace

TEST(FullDiskDeathTest, FailedSaveLeavesNoFiles)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> rgb;
        bool queued;
    };
    // The flat picture compresses to a small PNG, but its dump does not fit.
    const Case cases[] = {
        {"PNG does not fit", noise(100, 100), false},
        {"dump does not fit", std::vector<unsigned char>(100 * 100 * 3, 200), false},
        {"PNG does not fit, queued", noise(100, 100), true},
        {"dump does not fit, queued", std::vector<unsigned char>(100 * 100 * 3, 200), true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string base = dir.file("a");
        EXPECT_EXIT(std::exit(saveWithoutRoom(base, c.rgb, c.queued)), ::testing::ExitedWithCode(0), "") << c.what;
        EXPECT_FALSE(std::filesystem::exists(base + "000001.png")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(base + "000001.dat")) << c.what;
    }
}
