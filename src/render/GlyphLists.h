#pragma once

class FontFace;

// Compiles the glyphs of `count` character codes from `firstCode` into
// consecutive display lists from `firstList`; each draws its glyph with
// glBitmap at the raster position and advances it. Needs a current context.
void compileBitmapGlyphs(const FontFace& font, unsigned firstList, unsigned firstCode, int count);
