#include "FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <cstring>

namespace {

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// Faces the program names that fontconfig only meets with its general
// fallback, and the family we take for each instead.
const char* standIn(const std::string& family)
{
    return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family.c_str()),
                              reinterpret_cast<const FcChar8*>("Verdana")) == 0
               ? "DejaVu Sans"
               : nullptr;
}

bool sameFamily(const FcChar8* a, const char* b)
{
    return FcStrCmpIgnoreCase(a, reinterpret_cast<const FcChar8*>(b)) == 0;
}

// The family asked for and the aliases fontconfig binds strongly to it
// ("Courier New" to "Liberation Mono"); the weak ones are mere fallbacks.
std::vector<std::string> acceptedFamilies(const FcPattern* substituted, const std::string& family)
{
    std::vector<std::string> accepted;
    FcValue value;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(substituted, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i)
        if (binding == FcValueBindingStrong && value.type == FcTypeString)
            accepted.push_back(reinterpret_cast<const char*>(value.u.s));
    if (const char* other = standIn(family))
        accepted.push_back(other);
    return accepted;
}

bool isAccepted(const FcPattern* match, const std::vector<std::string>& accepted, std::string& family)
{
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        for (const std::string& a : accepted)
            if (sameFamily(name, a.c_str())) {
                family = a;
                return true;
            }
    return false;
}

struct FontFile {
    std::string family;
    std::string path;
    int index = 0;
};

bool findFont(const std::string& family, FontFile& file, std::string& error)
{
    Pattern pattern(FcPatternCreate(), FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result), FcPatternDestroy);
    FcChar8* path = nullptr;
    if (match && isAccepted(match.get(), acceptedFamilies(pattern.get(), family), file.family) &&
        FcPatternGetString(match.get(), FC_FILE, 0, &path) == FcResultMatch) {
        file.path = reinterpret_cast<const char*>(path);
        FcPatternGetInteger(match.get(), FC_INDEX, 0, &file.index);
        return true;
    }
    error = "Font not found: ";
    error += family;
    FcChar8* offered = nullptr;
    if (match && FcPatternGetString(match.get(), FC_FAMILY, 0, &offered) == FcResultMatch) {
        error += " (fontconfig offers ";
        error += reinterpret_cast<const char*>(offered);
        error += ")";
    }
    return false;
}

}

std::unique_ptr<FontFace> FontFace::open(const std::string& family, int cellHeight, std::string& error)
{
    if (cellHeight <= 0) {
        error = "Unusable font height ";
        error += std::to_string(cellHeight);
        return nullptr;
    }
    FontFile file;
    if (!findFont(family, file, error))
        return nullptr;
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType cannot start";
        return nullptr;
    }
    FT_Face face;
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) {
        FT_Done_FreeType(library);
        error = "Cannot read font file ";
        error += file.path;
        return nullptr;
    }
    std::unique_ptr<FontFace> font(new FontFace(library, face, file.family));
    // Ascent plus descent is the cell height, as Windows sizes its fonts.
    FT_Size_RequestRec size = {FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, FT_Long(cellHeight) * 64, 0, 0};
    if (FT_Request_Size(face, &size) != 0) {
        error = "Cannot size font ";
        error += file.path;
        return nullptr;
    }
    return font;
}

FontFace::FontFace(FT_Library library, FT_Face face, std::string family)
    : library_(library), face_(face), family_(std::move(family))
{
}

FontFace::~FontFace()
{
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
}

int FontFace::ascent() const
{
    return int((face_->size->metrics.ascender + 32) >> 6);
}

int FontFace::descent() const
{
    return int((-face_->size->metrics.descender + 32) >> 6);
}

MonoGlyph FontFace::glyph(unsigned code) const
{
    MonoGlyph glyph;
    if (FT_Load_Char(face_, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return glyph;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.advance = int((slot->advance.x + 32) >> 6);
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return glyph;
    glyph.width = int(bitmap.width);
    glyph.rows = int(bitmap.rows);
    glyph.pitch = bitmap.pitch;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.bits.assign(bitmap.buffer, bitmap.buffer + size_t(bitmap.pitch) * bitmap.rows);
    return glyph;
}
