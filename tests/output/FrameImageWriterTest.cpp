/*
 * Checks the numbered PNG files that a writer saves and the optional text dump beside them. A
 * successful save uses the current number for its file names and then moves on to the next, while
 * a failed one leaves the number alone. The tests that save do so in a temporary folder and
 * compare what was written, decoding the PNG or reading the dump byte for byte where the content
 * matters.
 */
#include "output/FrameImageWriter.h"
#include "DecodedPng.h"
#include "OutputFiles.h"

#include "data/TestFiles.h"

#include <png.h>

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Two RGB pixels whose channels differ, so that swapped channels or pixels would show in the
// decoded PNG.
const std::vector<unsigned char> kTwoByOne = {10, 20, 30, 255, 255, 254};

}

TEST(FrameImageWriter, Defaults)
{
    FrameImageWriter writer;
    EXPECT_EQ(writer.fileNumber(), 1);
    EXPECT_EQ(writer.baseName(), "output");
    EXPECT_FALSE(writer.asciiDump());
    EXPECT_EQ(writer.pngName(), "output000001.png");
    EXPECT_EQ(writer.dumpName(), "output000001.dat");
}

TEST(FrameImageWriter, NumberIsAMinimumWidth)
{
    struct Case {
        int number;
        const char* png;
    };
    // Six characters is the least, not the most: 1000000 keeps its seven digits. The minus sign
    // counts towards the width, so -3 has five digits after it.
    const Case cases[] = {
        {0, "temp000000.png"},
        {999999, "temp999999.png"},
        {1000000, "temp1000000.png"},
        {-3, "temp-00003.png"},
    };
    FrameImageWriter writer;
    writer.setBaseName("temp");
    for (const Case& c : cases) {
        writer.setFileNumber(c.number);
        EXPECT_EQ(writer.pngName(), c.png);
    }
}

TEST(FrameImageWriter, TwoByOneWithDump)
{
    TempDir dir;
    FrameImageWriter writer;
    writer.setBaseName(dir.file("a"));
    writer.setAsciiDump(true);
    ASSERT_TRUE(writer.saveImage(2, 1, kTwoByOne)) << writer.error();

    DecodedPng png = decodePng(dir.file("a000001.png"));
    EXPECT_EQ(png.rgb, kTwoByOne);
    EXPECT_EQ(png.width, 2);
    EXPECT_EQ(png.height, 1);
    // Each dump value is the mean of the three channels, rounded down: (10 + 20 + 30) / 3 = 20,
    // and (255 + 255 + 254) / 3 = 254.67 gives 254. The line ending is CR LF on every platform.
    EXPECT_EQ(readBytes(dir.file("a000001.dat")), "20, 254\r\n");
    EXPECT_EQ(writer.fileNumber(), 2);
}

TEST(FrameImageWriter, DumpRowsFromTheTop)
{
    TempDir dir;
    FrameImageWriter writer;
    writer.setBaseName(dir.file("a"));
    writer.setAsciiDump(true);
    // 1 x 3: a one-pixel row ends with CR LF and no comma; 0 and 255 at the ends.
    const std::vector<unsigned char> rgb = {255, 255, 255, 1, 1, 2, 0, 0, 0};
    ASSERT_TRUE(writer.saveImage(1, 3, rgb)) << writer.error();
    // The middle pixel gives (1 + 1 + 2) / 3 = 1 after rounding down.
    EXPECT_EQ(readBytes(dir.file("a000001.dat")), "255\r\n1\r\n0\r\n");

    DecodedPng png = decodePng(dir.file("a000001.png"));
    EXPECT_EQ(png.rgb, rgb);
    EXPECT_EQ(png.width, 1);
    EXPECT_EQ(png.height, 3);
}

TEST(FrameImageWriter, ConsecutiveSavesUnderAFolder)
{
    TempDir dir;
    // The folder has to exist first, as saving does not create it; FailedSaveKeepsTheNumber relies
    // on that.
    std::filesystem::create_directory(dir.file("run"));
    FrameImageWriter writer;
    writer.setBaseName(dir.file("run/a"));
    ASSERT_TRUE(writer.saveImage(2, 1, kTwoByOne)) << writer.error();
    ASSERT_TRUE(writer.saveImage(2, 1, kTwoByOne)) << writer.error();
    EXPECT_TRUE(std::filesystem::exists(dir.file("run/a000001.png")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("run/a000002.png")));
    // No dump unless asked for.
    EXPECT_FALSE(std::filesystem::exists(dir.file("run/a000001.dat")));
}

TEST(FrameImageWriter, FailedSaveKeepsTheNumber)
{
    TempDir dir;
    FrameImageWriter writer;
    writer.setBaseName(dir.file("missing/a"));
    writer.setAsciiDump(true);
    EXPECT_FALSE(writer.saveImage(2, 1, kTwoByOne));
    EXPECT_NE(writer.error().find("missing/a000001.png"), std::string::npos) << writer.error();
    // The number moves only on success, so a retry uses the same name and the series has no gap.
    EXPECT_EQ(writer.fileNumber(), 1);

    // With the folder in place the same writer succeeds, which shows that an earlier error does
    // not block later saves.
    std::filesystem::create_directory(dir.file("missing"));
    ASSERT_TRUE(writer.saveImage(2, 1, kTwoByOne)) << writer.error();
    EXPECT_TRUE(std::filesystem::exists(dir.file("missing/a000001.png")));
    EXPECT_EQ(writer.fileNumber(), 2);
}

TEST(FrameImageWriter, DumpThatCannotBeCreatedIsSkipped)
{
    TempDir dir;
    FrameImageWriter writer;
    writer.setBaseName(dir.file("a"));
    writer.setAsciiDump(true);
    // A folder where the dump would go.
    std::filesystem::create_directory(dir.file("a000001.dat"));
    // The dump is an extra: when it cannot be written the save still succeeds, the PNG is there
    // and the number moves on.
    ASSERT_TRUE(writer.saveImage(2, 1, kTwoByOne)) << writer.error();
    EXPECT_TRUE(std::filesystem::exists(dir.file("a000001.png")));
    EXPECT_EQ(writer.fileNumber(), 2);
}
