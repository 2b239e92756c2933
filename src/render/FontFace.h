#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

// One glyph as a one-bit bitmap: rows top first, `pitch` bytes each, the
// leftmost pixel in the highest bit. Offsets from the pen position on the
// baseline, y up; advance in whole pixels.
struct MonoGlyph {
    int width = 0;
    int rows = 0;
    int pitch = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
    std::vector<unsigned char> bits;
};

// One glyph's outline in em units (the em square is 1 high), y up: closed
// contours with the curves flattened into points.
struct GlyphOutline {
    std::vector<std::vector<std::array<double, 2>>> contours;
    double advance = 0;
    // Height of the glyph's black box.
    double height = 0;
};

// A system font found by family name through fontconfig, rasterised with
// FreeType so that ascent plus descent is the given cell height in pixels.
class FontFace {
public:
    // Null with a message when fontconfig has neither the family nor one of
    // its stand-ins, or FreeType cannot read the file it names.
    static std::unique_ptr<FontFace> open(const std::string& family, int cellHeight, std::string& error);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The family that was found, e.g. "DejaVu Sans" for "Verdana".
    const std::string& family() const { return family_; }
    int ascent() const;
    int descent() const;
    // A character the font lacks gives the font's missing-glyph box.
    MonoGlyph glyph(unsigned code) const;
    GlyphOutline outline(unsigned code) const;

private:
    FontFace(FT_Library library, FT_Face face, std::string family);

    FT_Library library_;
    FT_Face face_;
    std::string family_;
};
