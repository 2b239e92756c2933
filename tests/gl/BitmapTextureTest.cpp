/*
 * Writes small BMP files, loads them into a GL texture through the window and checks the picture
 * drawn with it. The fixture sets up the window and an empty texture; drawTexture stretches that
 * texture over the viewport and grabs the pixels, which expectQuarters compares texel by texel.
 * Messages from the window are collected in a vector, so a test can also check what was said.
 */
#include "BmpFiles.h"

#include "render/GLWindow.h"

#include "data/TestFiles.h"

namespace {

// GLTest::SetUp has to run first, as the window is built on the surface it leaves.
class BitmapTextureTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        window = std::make_unique<GLWindow>(*surface);
        window->showMessage = [this](const std::string& text) { messages.push_back(text); };
        // Reads the largest texture size the context takes.
        ASSERT_TRUE(window->InitGL());
        texture = makeTexture();
    }

    // The texture over the whole picture, its first row at the top.
    void drawTexture(GLint minFilter = GL_NEAREST)
    {
        glBindTexture(GL_TEXTURE_2D, texture.get());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // GL_REPLACE shows the texels as they are, whatever current colour the window's set-up
        // left.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glEnable(GL_TEXTURE_2D);
        // The window's set-up tests depth and blends.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_QUADS);
        // Texture row 0 goes to the top edge, so a loader that stored the rows bottom first would
        // show yellow and white on top.
        glTexCoord2f(0, 0), glVertex2f(0, 1);
        glTexCoord2f(1, 0), glVertex2f(1, 1);
        glTexCoord2f(1, 1), glVertex2f(1, 0);
        glTexCoord2f(0, 1), glVertex2f(0, 0);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        grab();
    }

    // Every texel of the 6 x 4 picture, at its centre.
    void expectQuarters()
    {
        // With a 64-pixel picture a texel is about 10.7 pixels wide and 16 high: i = 0 samples x =
        // 5, i = 5 samples x = 58, and j = 3 samples y = 56.
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(at((2 * i + 1) * kSize / 12, 8 + 16 * j), kQuarterColours[j / 2][i / 3]) << i << "," << j;
    }

    TempDir dir;
    std::unique_ptr<GLWindow> window;
    std::vector<std::string> messages;
    // Declared after window, so it is destroyed before it.
    Texture texture;
};

}  // namespace

TEST_F(BitmapTextureTest, PaddedRowsLoadUprightInTheirColours)
{
    std::string path = dir.file("quarters.bmp");
    writeFile(path, bmpBytes(6, 4, 24, quarters()));
    ASSERT_TRUE(window->LoadBitmapTexture(path, texture.get()));
    EXPECT_TRUE(messages.empty());
    drawTexture();
    save("bitmap-texture");
    expectQuarters();

    // Shrunk to one pixel it comes from the smallest mipmap: the average.
    glViewport(0, 0, 1, 1);
    drawTexture(GL_LINEAR_MIPMAP_LINEAR);
    // Red and green are full in three of the four quarters, 3 * 255 / 4 = 191, and blue in one,
    // 255 / 4 = 64. The one-pixel viewport sits at the bottom left, which is the last row here.
    EXPECT_TRUE(close(at(0, kSize - 1), {191, 191, 64}, 40));
}

TEST_F(BitmapTextureTest, RefusedFilesSayWhyAndLeaveTheTexture)
{
    std::string good = dir.file("quarters.bmp");
    writeFile(good, bmpBytes(6, 4, 24, quarters()));
    // Loaded first, so that the drawing at the end shows whether a refused file touched the
    // texture.
    ASSERT_TRUE(window->LoadBitmapTexture(good, texture.get()));

    std::string bytes = bmpBytes(6, 4, 24, quarters());
    std::string truncated = dir.file("truncated.bmp");
    // 70 bytes hold the 54 of the headers and only 16 of the 80 pixel bytes.
    writeFile(truncated, bytes.substr(0, 70));
    // Offset 22 is the height: the header now claims 100000 rows while the file holds four. The
    // truncated file is cut before this, so its header stays right.
    patch32(bytes, 22, 100000);
    std::string huge = dir.file("huge.bmp");
    writeFile(huge, bytes);
    std::string eight = dir.file("eight.bmp");
    writeFile(eight, bmpBytes(6, 4, 8, quarters()));
    std::string thirtyTwo = dir.file("thirty-two.bmp");
    writeFile(thirtyTwo, bmpBytes(6, 4, 32, quarters()));
    std::string missing = dir.file("missing.bmp");

    const std::pair<std::string, std::string> cases[] = {
        {eight, "Error: bitmap must be 24 bit"},
        {thirtyTwo, "Error: bitmap must be 24 bit"},
        {truncated, "Error: unable to load bitmap file: " + truncated},
        {huge, "Error: unable to load bitmap file: " + huge},
        {missing, "Error: unable to load bitmap file: " + missing},
    };
    for (const auto& [path, message] : cases) {
        messages.clear();
        EXPECT_FALSE(window->LoadBitmapTexture(path, texture.get())) << path;
        EXPECT_EQ(messages, std::vector<std::string>{message});
    }
    drawTexture();
    expectQuarters();
}
