#include "GLTest.h"

#include "render/GLFont.h"
#include "render/GlyphLists.h"

namespace {

struct Lit {
    int count = 0;
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    double meanX = 0, meanY = 0;
};

class GLFontTest : public GLTest {
protected:
    // A box in pixels (0..64, y up) or in -1..1.
    void clear(bool pixelBox)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (pixelBox)
            glOrtho(0, kSize, 0, kSize, -1, 1);
        else
            glOrtho(-1, 1, -1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 1, 1);
    }

    // Where the picture is lit, in picture coordinates.
    Lit lit()
    {
        grab();
        Lit l;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (at(x, y) != kBlack) {
                    ++l.count;
                    l.left = std::min(l.left, x), l.right = std::max(l.right, x);
                    l.top = std::min(l.top, y), l.bottom = std::max(l.bottom, y);
                    l.meanX += x, l.meanY += y;
                }
        if (l.count > 0)
            l.meanX /= l.count, l.meanY /= l.count;
        return l;
    }
};

}  // namespace

TEST_F(GLFontTest, BitmapTextIsAlignedAroundItsAnchor)
{
    GLFont font;
    std::string error;
    ASSERT_TRUE(font.create("Courier New", 20, false, error)) << error;
    // Anchor at x = 32, y = 20 from the bottom: picture row 44.
    struct Case {
        int alignment;
        int left, right;  // bounds of the lit columns
        int top, bottom;  // and rows
    };
    const Case cases[] = {
        {0, 32, 63, 0, 44},
        {GLFont::kRight, 0, 31, 0, 44},
        {GLFont::kCentre, 16, 47, 0, 44},
        {GLFont::kTop, 32, 63, 44, 63},
        {GLFont::kRight | GLFont::kTop, 0, 31, 44, 63},
    };
    for (const Case& c : cases) {
        clear(true);
        font.draw("XX", 32, 20, 0, c.alignment);
        Lit l = lit();
        ASSERT_GT(l.count, 30) << c.alignment;
        EXPECT_GE(l.left, c.left) << c.alignment;
        EXPECT_LE(l.right, c.right) << c.alignment;
        EXPECT_GE(l.top, c.top) << c.alignment;
        EXPECT_LE(l.bottom, c.bottom) << c.alignment;
    }
    // Right-aligned text ends at its anchor and centred text straddles it.
    clear(true);
    font.draw("XX", 32, 20, 0, GLFont::kRight);
    EXPECT_GE(lit().right, 28);
    clear(true);
    font.draw("XX", 32, 20, 0, GLFont::kCentre);
    EXPECT_NEAR(lit().meanX, 32, 2);
}

TEST_F(GLFontTest, OutlineGlyphsAreFilledWithTheirHoles)
{
    GLFont font;
    std::string error;
    ASSERT_TRUE(font.create("Courier New", 1.5, true, error)) << error;
    EXPECT_EQ(font.size, 1.5);
    clear(false);
    font.draw("O", 0, 0, 0, GLFont::kCentre | GLFont::kMiddle);
    Lit l = lit();
    save("outline-font");
    // About 0.7 of the 48-pixel em: a ring round the middle, empty inside.
    EXPECT_GT(l.bottom - l.top, 25);
    EXPECT_NEAR(l.meanX, 32, 2);
    EXPECT_NEAR(l.meanY, 32, 2);
    EXPECT_EQ(at(32, 32), kBlack);
    EXPECT_EQ(at(l.left + 2, 32), kWhite);

    // A wider aspect stretches the glyph up, keeping its width.
    font.aspect = 2;
    clear(false);
    font.draw("O", 0, 0, 0, GLFont::kCentre | GLFont::kMiddle);
    Lit tall = lit();
    EXPECT_NEAR(tall.right - tall.left, l.right - l.left, 2);
    EXPECT_NEAR(tall.bottom - tall.top, 2 * (l.bottom - l.top), 4);
}

TEST_F(GLFontTest, AFontThatCannotBeFoundDrawsNothing)
{
    GLFont font;
    std::string error;
    EXPECT_FALSE(font.create("No Such Font Family", 20, false, error));
    EXPECT_NE(error.find("No Such Font Family"), std::string::npos);
    EXPECT_FALSE(font.ready());
    clear(true);
    font.draw("XX", 32, 20, 0, 0);
    EXPECT_EQ(lit().count, 0);
}

TEST_F(GLFontTest, TheListsGoWithTheFont)
{
    // GL hands list names out in order: the font's come after this one.
    const GLuint probe = ListRange::make(1).first();
    ASSERT_NE(probe, 0u);
    const GLuint first = probe + 1;
    const GLuint last = probe + kListedChars;
    {
        GLFont font;
        std::string error;
        ASSERT_TRUE(font.create("Courier New", 20, false, error)) << error;
        ASSERT_TRUE(glIsList(first) && glIsList(last));
        // Made again, as outlines, the bitmap lists go.
        ASSERT_TRUE(font.create("Courier New", 1, true, error)) << error;
        EXPECT_FALSE(glIsList(first) || glIsList(last));
        ASSERT_TRUE(glIsList(last + 1) && glIsList(last + kListedChars));
    }
    EXPECT_FALSE(glIsList(last + 1) || glIsList(last + kListedChars));
}
