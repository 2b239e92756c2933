#pragma once

#include <string>

class FontFace;
struct GlyphOutline;

// Fonts hold lists for the characters 32..127.
constexpr int kFirstListedChar = 32;
constexpr int kListedChars = 96;

// The text without the characters that have no list: calling those would
// reach lists outside the font.
std::string listedCharacters(const std::string& text);

// Compiles the glyphs of `count` character codes from `firstCode` into
// consecutive display lists from `firstList`; each draws its glyph with
// glBitmap at the raster position and advances it. Needs a current context.
void compileBitmapGlyphs(const FontFace& font, unsigned firstList, unsigned firstCode, int count);

// Compiles one glyph outline as filled polygons (nonzero winding, normal +z)
// into a display list that then moves the origin by the glyph's advance.
void compileOutlineGlyph(unsigned list, const GlyphOutline& outline);
