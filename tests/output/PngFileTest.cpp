/*
 * Writes small pictures with writePng and checks the result on disk: a good file is read back
 * through decodePng and compared byte for byte, while calls that must fail have to return false,
 * name the path in the error string and leave nothing at that path. Both tests work in a TempDir
 * of their own.
 */
#include "output/PngFile.h"

#include "DecodedPng.h"

#include "data/TestFiles.h"

#include <png.h>

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

namespace {

}

TEST(PngFile, RoundTripKeepsTheTopRowFirst)
{
    TempDir dir;
    // 3 x 2, odd width so that rows are not 4-byte multiples.
    const std::vector<unsigned char> rgb = {
        255, 0,  0,  0,  255, 0,  0,  0,  255,  // top
        10,  20, 30, 40, 50,  60, 70, 80, 90,   // bottom
    };
    std::string path = dir.file("picture.png");
    std::string error;
    ASSERT_TRUE(writePng(path, 3, 2, rgb.data(), error)) << error;

    DecodedPng picture = decodePng(path);
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    // Row order shows here: a file stored bottom row first would decode to 10, 20, 30 at the start
    // instead of 255, 0, 0.
    EXPECT_EQ(picture.rgb, rgb);
}

TEST(PngFile, FailureLeavesNoFile)
{
    TempDir dir;
    const unsigned char rgb[3] = {1, 2, 3};
    struct Case {
        const char* what;
        std::string path;
        int width;
    };
    const Case cases[] = {
        {"missing folder", dir.file("no/such/folder/picture.png"), 1},
        // libpng refuses this inside its own error handler.
        {"zero width", dir.file("empty.png"), 0},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(writePng(c.path, c.width, 1, rgb, error)) << c.what;
        EXPECT_NE(error.find(c.path), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(c.path)) << c.what;
    }
}
