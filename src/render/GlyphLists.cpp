#include <GL/glew.h>

#include "GlyphLists.h"

#include "FontFace.h"

#include <algorithm>

namespace {

// glBitmap takes the bottom row first.
std::vector<unsigned char> bottomRowFirst(const MonoGlyph& glyph)
{
    std::vector<unsigned char> bits(glyph.bits.size());
    for (int y = 0; y < glyph.rows; ++y)
        std::copy_n(&glyph.bits[size_t(y) * glyph.pitch], glyph.pitch,
                    &bits[size_t(glyph.rows - 1 - y) * glyph.pitch]);
    return bits;
}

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
        glBitmap(glyph.width, glyph.rows, float(-glyph.left), float(glyph.rows - glyph.top), float(glyph.advance),
                 0.0f, bits.data());
        glEndList();
    }
    glPopClientAttrib();
}
