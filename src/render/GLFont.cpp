#include <GL/glew.h>

#include "render/GLFont.h"

#include "render/FontFace.h"
#include "render/GlyphLists.h"

#include <algorithm>
#include <memory>

namespace {

// How far to move back from the anchor: all of `extent`, half, or none.
double anchorShift(int mode, int all, int half, double extent)
{
    if (mode == all)
        return extent;
    return mode == half ? extent / 2 : 0;
}

}  // namespace

bool GLFont::create(const std::string& face, double height, bool outline, std::string& error)
{
    // Outlines are read unscaled: only bitmaps use the cell height.
    std::unique_ptr<FontFace> font = FontFace::open(face, outline ? 100 : int(height), error);
    ListRange lists = font ? ListRange::make(kListedChars) : ListRange();
    if (!lists) {
        if (font)
            error = "No display lists for the font";
        return false;
    }
    const GLuint base = lists.first();
    metrics_.clear();
    for (int i = 0; i < kListedChars; ++i) {
        if (outline) {
            GlyphOutline glyph = font->outline(kFirstListedChar + i);
            metrics_.push_back({glyph.advance, glyph.height});
            compileOutlineGlyph(base + i, glyph);
        } else {
            MonoGlyph glyph = font->glyph(kFirstListedChar + i);
            metrics_.push_back({double(glyph.advance), double(glyph.rows)});
        }
    }
    if (outline)
        size = height;
    else
        compileBitmapGlyphs(*font, base, kFirstListedChar, kListedChars);
    lists_ = std::move(lists);
    outline_ = outline;
    return true;
}

double GLFont::widthOf(const std::string& text) const
{
    double width = 0;
    for (unsigned char c : text)
        width += metrics_[c - kFirstListedChar].advance;
    return width;
}

double GLFont::textWidth(const std::string& text) const
{
    if (!lists_)
        return 0;
    const double xScale = !outline_ ? 1 : aspect > 1 ? size : size / aspect;
    return widthOf(listedCharacters(text)) * xScale;
}

void GLFont::draw(const std::string& text, double x, double y, double z, int alignment) const
{
    if (!lists_)
        return;
    std::string shown = listedCharacters(text);
    double xScale = 1;
    double yScale = 1;
    if (outline_) {
        xScale = aspect > 1 ? size : size / aspect;
        yScale = aspect > 1 ? aspect * size : size;
    }
    // A line is aligned by a digit's height at least, so that "-1" and "1"
    // (a minus sign is short) sit on the same line.
    double firstHeight = shown.empty() ? 0 : metrics_[static_cast<unsigned char>(shown[0]) - kFirstListedChar].height;
    firstHeight = std::max(firstHeight, metrics_['0' - kFirstListedChar].height);
    double dx = anchorShift(alignment & 15, kRight, kCentre, widthOf(shown) * xScale);
    double dy = anchorShift(alignment / 16 * 16, kTop, kMiddle, firstHeight * yScale);
    glPushMatrix();
    if (outline_) {
        glTranslated(x - dx, y - dy, z);
        glScaled(xScale, yScale, 1);
    } else {
        // Placed at the anchor and then moved: a raster position left of the
        // window would be invalid and the whole text would vanish.
        glRasterPos3d(x, y, z);
        glBitmap(0, 0, 0, 0, static_cast<GLfloat>(-dx), static_cast<GLfloat>(-dy), nullptr);
    }
    glPushAttrib(GL_LIST_BIT);
    glListBase(lists_.first() - kFirstListedChar);
    glCallLists(GLsizei(shown.size()), GL_UNSIGNED_BYTE, shown.data());
    glPopAttrib();
    glPopMatrix();
}
