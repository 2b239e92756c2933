/*
 * Runs FrameImageWriter with a PngWriteQueue attached and checks that the files equal those
 * written directly, that a queue going out of scope still writes its pictures, and that a failure
 * sticks. The writer numbers a picture and hands it over, and the write happens later, so files
 * are looked at only after finish() or the queue's destructor.
 */
#include "output/PngWriteQueue.h"
#include "OutputFiles.h"
#include "output/FrameImageWriter.h"

#include "data/TestFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Varied enough that compression does real work.
std::vector<unsigned char> pattern(int width, int height, int seed)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    // A different seed gives a different picture, so one that landed under another's number would
    // fail the byte comparison.
    unsigned value = 12345u + static_cast<unsigned>(seed);
    for (unsigned char& c : rgb) {
        value = value * 1103515245u + 12345u;
        // The low bits of this generator repeat after a few steps; bits 16 to 23 vary far longer.
        c = static_cast<unsigned char>(value >> 16);
    }
    return rgb;
}

// Saves `frames` pictures under dir/name, with dumps.
void saveFrames(FrameImageWriter& writer, const TempDir& dir, const std::string& name, int frames)
{
    writer.setBaseName(dir.file(name));
    writer.setAsciiDump(true);
    // Seeds count from 0 but file numbers from 1: pattern 0 goes to 000001. A failed ASSERT leaves
    // only this helper, not the test that called it.
    for (int k = 0; k < frames; ++k)
        ASSERT_TRUE(writer.saveImage(37, 21, pattern(37, 21, k))) << writer.error();
}

}  // namespace

// One writer, and several writing pictures at the same time, each picture
// under its own number.
TEST(PngWriteQueue, FilesIdenticalToWritingNow)
{
    TempDir dir;
    const int frames = 5;
    FrameImageWriter now;
    saveFrames(now, dir, "now", frames);

    for (std::size_t writers : {1, 3}) {
        // The dash keeps the writer count apart from the picture number, as in queued3-000001.png.
        std::string name = "queued" + std::to_string(writers) + "-";
        FrameImageWriter queued;
        PngWriteQueue queue(writers, writers);
        queued.setQueue(&queue);
        saveFrames(queued, dir, name, frames);
        std::string error;
        ASSERT_TRUE(queue.finish(error)) << error;
        EXPECT_EQ(queued.fileNumber(), now.fileNumber());

        for (int k = 1; k <= frames; ++k)
            for (const char* type : {".png", ".dat"}) {
                char number[16];
                std::snprintf(number, sizeof number, "%06d", k);
                std::string expected = readBytes(dir.file("now" + std::string(number) + type));
                // readBytes gives an empty string for an unreadable file, so without this check
                // two missing files would count as equal.
                EXPECT_FALSE(expected.empty()) << number << type;
                EXPECT_EQ(readBytes(dir.file(name + number + type)), expected)
                    << writers << " writers: " << number << type;
            }
    }
}

TEST(PngWriteQueue, DestructionWritesWhatIsWaiting)
{
    TempDir dir;
    {
        FrameImageWriter writer;
        // Declared after the writer, so destroyed before it; no finish() is called, which leaves
        // the writing to the destructor.
        PngWriteQueue queue(3);
        writer.setQueue(&queue);
        saveFrames(writer, dir, "a", 4);
    }
    for (const char* name : {"a000001.png", "a000004.png", "a000004.dat"})
        EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
}

TEST(PngWriteQueue, FailureIsReportedAndKept)
{
    TempDir dir;
    FrameImageWriter writer;
    PngWriteQueue queue;
    writer.setQueue(&queue);
    writer.setBaseName(dir.file("gone/a"));
    // Handed over: the write itself fails later, on the worker.
    ASSERT_TRUE(writer.saveImage(2, 1, pattern(2, 1, 0)));

    std::string error;
    EXPECT_FALSE(queue.finish(error));
    EXPECT_NE(error.find("gone/a000001.png"), std::string::npos) << error;

    // Later pictures are refused, the number stays, the failure stays.
    std::filesystem::create_directory(dir.file("gone"));
    // The folder now exists and the write could succeed, so the refusal can only come from the
    // earlier failure.
    EXPECT_FALSE(writer.saveImage(2, 1, pattern(2, 1, 0)));
    EXPECT_EQ(writer.error(), error);
    EXPECT_EQ(writer.fileNumber(), 2);
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone/a000002.png")));
    std::string again;
    EXPECT_FALSE(queue.finish(again));
    EXPECT_EQ(again, error);
}

// A writer per core, but huge pictures are not held several at a time.
TEST(PngWriteQueue, WritersFollowTheCoresWithinTheMemoryHeld)
{
    // hardware_concurrency() may return 0 when the count is unknown, which becomes 1 here; 16
    // cores become 8.
    std::size_t cores = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    struct Case {
        std::size_t pictureBytes, writers;
    };
    // The sizes are about 3.5 MiB, 768 MiB and 100 MiB. The last allows two writers, or one on a
    // single core.
    const Case cases[] = {
        {3 * 1280 * 960, cores},
        {std::size_t(3) * 16384 * 16384, 1},
        {std::size_t(100) << 20, std::min<std::size_t>(cores, 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PngWriteQueue::writersFor(c.pictureBytes), c.writers) << c.pictureBytes;
}
