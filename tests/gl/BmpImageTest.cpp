/*
 * Checks readBmp24 on files built in memory by bmpBytes and written to a temporary folder. One
 * test compares the pixels byte for byte, one damages a good file in a single place per case and
 * expects a particular refusal, and one loads a bitmap from the source tree.
 */
#include "BmpFiles.h"

#include "render/BmpImage.h"

#include "data/TestFiles.h"

TEST(BmpImage, RowsTopFirstWithoutPaddingInFileOrder)
{
    TempDir dir;
    // Blue, green, red for each pixel, top row first: 6 * 4 * 3 = 72 bytes, without the two
    // padding bytes that end each row in the file.
    std::vector<unsigned char> expected;
    for (const Rgb& c : quarters())
        expected.insert(
            expected.end(),
            {static_cast<unsigned char>(c[2]), static_cast<unsigned char>(c[1]), static_cast<unsigned char>(c[0])});
    // A negative height marks rows stored top first. Both orders must give the same bytes, so the
    // reader has to flip just the bottom-up file.
    for (bool topDown : {false, true}) {
        std::string path = dir.file("quarters.bmp");
        writeFile(path, bmpBytes(6, 4, 24, quarters(), topDown));
        BmpImage image;
        ASSERT_EQ(readBmp24(path, image), BmpResult::Loaded) << topDown;
        EXPECT_EQ(image.width, 6);
        EXPECT_EQ(image.height, 4);
        EXPECT_EQ(image.bgr, expected) << topDown;
    }
}

TEST(BmpImage, RefusesWhatItCannotUse)
{
    TempDir dir;
    const std::string good = bmpBytes(6, 4, 24, quarters());
    // Offsets patched below: 10 is where the pixels start, 14 the header size, 18 the width, 22
    // the height and 30 the compression.
    auto changed = [&](size_t at, uint32_t value) {
        std::string bytes = good;
        patch32(bytes, at, value);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        BmpResult result;
    };
    // The good file has 54 + 4 * 20 = 134 bytes. Its last byte is only row padding, yet a file
    // without it is refused. The extreme sizes would overflow 32-bit arithmetic: 0x7fffffff * 3
    // for a row's bytes, or negating 0x80000000 for a top-down height.
    const Case cases[] = {
        {"8 bit", bmpBytes(6, 4, 8, quarters()), BmpResult::Not24Bit},
        {"32 bit", bmpBytes(6, 4, 32, quarters()), BmpResult::Not24Bit},
        {"last byte missing", good.substr(0, good.size() - 1), BmpResult::Unreadable},
        {"header cut", good.substr(0, 30), BmpResult::Unreadable},
        {"empty", "", BmpResult::Unreadable},
        {"not a bitmap", "Hello, this is not a bitmap at all, but long enough for a header", BmpResult::Unreadable},
        {"huge size", changed(22, 100000), BmpResult::Unreadable},
        {"widest size", changed(18, 0x7fffffff), BmpResult::Unreadable},
        {"negative width", changed(18, uint32_t(-6)), BmpResult::Unreadable},
        {"most negative height", changed(22, 0x80000000u), BmpResult::Unreadable},
        {"zero height", changed(22, 0), BmpResult::Unreadable},
        {"pixels past the end", changed(10, 0xfffffff0u), BmpResult::Unreadable},
        {"header size past the end", changed(14, 0xffffffffu), BmpResult::Unreadable},
        {"compressed", changed(30, 1), BmpResult::Unreadable},
    };
    for (const Case& c : cases) {
        std::string path = dir.file("case.bmp");
        writeFile(path, c.bytes);
        BmpImage image;
        EXPECT_EQ(readBmp24(path, image), c.result) << c.what;
    }
    BmpImage image;
    EXPECT_EQ(readBmp24(dir.file("missing.bmp"), image), BmpResult::Unreadable);
}

TEST(BmpImage, TheShippedBandLoads)
{
    BmpImage image;
    ASSERT_EQ(readBmp24(GRANULUX_SOURCE_DIR "/resources/band.bmp", image), BmpResult::Loaded);
    EXPECT_EQ(image.width, 256);
    EXPECT_EQ(image.height, 64);
}
