#include "GLTest.h"

#include "render/FontFace.h"
#include "render/GLWindow.h"
#include "render/GlyphLists.h"

#include <algorithm>

namespace {

// A picture drawn by every one of `count` new lists: red over everything.
GLuint redLists(int count)
{
    GLuint first = glGenLists(count);
    for (int i = 0; i < count; ++i) {
        glNewList(first + i, GL_COMPILE);
        glColor3f(1, 0, 0);
        glRectf(-10, -10, 10, 10);
        glEndList();
    }
    return first;
}

class BitmapFontTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        window = std::make_unique<GLWindow>(*surface);
        window->showMessage = [this](const std::string& text) { messages.push_back(text); };
    }

    // White text with its baseline starting at (16, 47) in the picture.
    void drawText(const std::string& text)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
        window->DrawText2D(text, 0.25, 0.25, 0);
        grab();
    }

    int countLit(int left, int top, int right, int bottom, bool inside) const
    {
        int lit = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                bool in = x >= left && x < right && y >= top && y < bottom;
                if (in == inside && at(x, y) != kBlack)
                    ++lit;
            }
        return lit;
    }

    std::unique_ptr<GLWindow> window;
    std::vector<std::string> messages;
};

}  // namespace

TEST(FontFace, FindsTheFamilyOrItsStandIn)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Verdana", "DejaVu Sans"},
        {"Courier New", "Liberation Mono"},
        {"dejavu sans", "dejavu sans"},
    };
    for (const auto& [asked, found] : cases) {
        std::string error;
        auto font = FontFace::open(asked, 20, error);
        ASSERT_TRUE(font) << asked << ": " << error;
        EXPECT_EQ(font->family(), found);
        // Ascent and descent fill the cell height, give or take rounding.
        EXPECT_NEAR(font->ascent() + font->descent(), 20, 1) << asked;
    }
}

TEST(FontFace, ReportsWhatItCannotFind)
{
    std::string error;
    EXPECT_FALSE(FontFace::open("No Such Font Family", 20, error));
    EXPECT_NE(error.find("No Such Font Family"), std::string::npos) << error;
    EXPECT_FALSE(FontFace::open("Verdana", 0, error));
}

TEST(FontFace, GlyphsAreBitsWithAdvances)
{
    std::string error;
    auto font = FontFace::open("Courier New", 20, error);
    ASSERT_TRUE(font) << error;
    MonoGlyph x = font->glyph('X');
    EXPECT_GT(x.width, 5);
    EXPECT_GT(x.rows, 8);
    EXPECT_GE(x.pitch * 8, x.width);
    EXPECT_EQ(x.bits.size(), size_t(x.pitch) * x.rows);
    MonoGlyph space = font->glyph(' ');
    EXPECT_TRUE(std::all_of(space.bits.begin(), space.bits.end(), [](unsigned char b) { return b == 0; }));
    // A fixed-pitch face: every advance is the same.
    EXPECT_EQ(space.advance, x.advance);
    EXPECT_EQ(font->glyph('i').advance, x.advance);
}

TEST_F(BitmapFontTest, TextAppearsAtItsPositionOnly)
{
    ASSERT_TRUE(window->InitGL());
    ASSERT_NE(window->fontListBase(), 0u);
    drawText("X");
    save("bitmap-font-x");
    // The X stands on the baseline, right of the raster position.
    EXPECT_GT(countLit(16, 33, 30, 48, true), 20);
    EXPECT_EQ(countLit(16, 33, 30, 48, false), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(BitmapFontTest, OnlyTheFontsOwnListsAreCalled)
{
    // Without a font nothing is drawn, whatever lists exist.
    GLuint before = redLists(40);
    drawText("X");
    EXPECT_EQ(countLit(0, 0, kSize, kSize, true), 0);

    ASSERT_TRUE(window->InitGL());
    ASSERT_EQ(window->fontListBase(), before + 40);
    redLists(200);
    drawText("X");
    std::vector<unsigned char> plain = pixels;
    // Control characters would call the lists before the font, codes
    // above 127 those after it.
    drawText(std::string("\x01\x1fX\x80\xff", 5));
    EXPECT_EQ(pixels, plain);
}

TEST_F(BitmapFontTest, TheFontGoesWithTheWindow)
{
    ASSERT_TRUE(window->InitGL());
    const GLuint first = window->fontListBase();
    ASSERT_TRUE(glIsList(first));
    ASSERT_TRUE(window->BuildBitmapFont(12));
    const GLuint second = window->fontListBase();
    ASSERT_TRUE(glIsList(second));
    // Built again, the old font's lists go.
    for (GLuint list : {first, first + kListedChars - 1})
        EXPECT_FALSE(glIsList(list)) << list;
    window.reset();
    for (GLuint list : {second, second + kListedChars - 1})
        EXPECT_FALSE(glIsList(list)) << list;
}
