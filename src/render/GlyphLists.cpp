#include <GL/glew.h>

#include "render/GlyphLists.h"

#include "render/FontFace.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <deque>

namespace {

// glBitmap takes the bottom row first.
std::vector<unsigned char> bottomRowFirst(const MonoGlyph& glyph)
{
    std::vector<unsigned char> bits(glyph.bits.size());
    for (int y = 0; y < glyph.rows; ++y)
        std::copy_n(&glyph.bits[size_t(y) * glyph.pitch], glyph.pitch, &bits[size_t(glyph.rows - 1 - y) * glyph.pitch]);
    return bits;
}

using Point = std::array<GLdouble, 3>;

// Points the tessellator makes where contours cross; it keeps pointers.
void combine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* made)
{
    auto* points = static_cast<std::deque<Point>*>(made);
    points->push_back({coords[0], coords[1], coords[2]});
    *out = points->back().data();
}

// Asking for edge flags makes the tessellator give plain triangles: Mesa
// leaks the lists that hold several triangle fans.
void ignoreEdgeFlag(GLboolean) {}

void tessellate(GLUtesselator* tess, const GlyphOutline& outline)
{
    // The tessellator reads the points at the end of the polygon.
    std::deque<Point> points;
    std::deque<Point> made;
    gluTessBeginPolygon(tess, &made);
    for (const auto& contour : outline.contours) {
        gluTessBeginContour(tess);
        for (const auto& p : contour) {
            points.push_back({p[0], p[1], 0.0});
            gluTessVertex(tess, points.back().data(), points.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
}

}  // namespace

std::string listedCharacters(const std::string& text)
{
    std::string listed;
    for (unsigned char c : text)
        if (c >= kFirstListedChar && c < kFirstListedChar + kListedChars)
            listed += char(c);
    return listed;
}

void compileOutlineGlyph(unsigned list, const GlyphOutline& outline)
{
    GLUtesselator* tess = gluNewTess();
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(glBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(glVertex3dv));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(glEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(combine));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<_GLUfuncptr>(ignoreEdgeFlag));
    glNewList(list, GL_COMPILE);
    glNormal3f(0, 0, 1);
    tessellate(tess, outline);
    // The edges too: a stroke thinner than a pixel (a minus sign, a point
    // in small text) covers no pixel centre as a polygon, but a line is
    // always drawn.
    for (const auto& contour : outline.contours) {
        glBegin(GL_LINE_LOOP);
        for (const auto& p : contour)
            glVertex2d(p[0], p[1]);
        glEnd();
    }
    glTranslated(outline.advance, 0, 0);
    glEndList();
    gluDeleteTess(tess);
}

void compileBitmapGlyphs(const FontFace& font, unsigned firstList, unsigned firstCode, int count)
{
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows are packed to whole bytes, the leftmost pixel in the high bit.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    for (int i = 0; i < count; ++i) {
        MonoGlyph glyph = font.glyph(firstCode + i);
        std::vector<unsigned char> bits = bottomRowFirst(glyph);
        // FreeType pads rows beyond the bytes the width needs.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, glyph.pitch * 8);
        glNewList(firstList + i, GL_COMPILE);
        glBitmap(glyph.width, glyph.rows, float(-glyph.left), float(glyph.rows - glyph.top), float(glyph.advance), 0.0f,
                 bits.data());
        glEndList();
    }
    glPopClientAttrib();
}
