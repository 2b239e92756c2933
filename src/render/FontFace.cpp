/*
 * Finds a font file by family name with fontconfig, opens it with FreeType and hands out its
 * characters as one-bit bitmaps or as flattened outlines. Bitmaps follow the cell height set when
 * the font is opened, while outlines are loaded unscaled and divided by the em size. Both loaders
 * go through the face's single glyph slot, which the next load overwrites, so what they return is
 * copied out of it first.
 */
#include "render/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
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
    // The pattern must already have been through fontconfig's substitution, which adds the
    // aliases. Names are copied into strings because the values read here belong to the pattern.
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
    // A font can carry several family names, so each is compared with the accepted ones. The
    // caller gets the accepted spelling, not the font's own, and its string is untouched when
    // nothing matches.
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        for (const std::string& a : accepted)
            if (sameFamily(name, a.c_str())) {
                family = a;
                return true;
            }
    return false;
}

// Straight pieces per curve: smooth at the sizes text is drawn.
constexpr int kCurveSteps = 8;

// Collects an outline's contours, in font units, as FreeType walks it.
struct OutlineWalk {
    // The current point is kept in x and y because FreeType's curve callbacks pass only the
    // control points and the end, not the start.
    GlyphOutline* out;
    double x = 0;
    double y = 0;

    void add(double px, double py)
    {
        // Needs an open contour, which moveTo provides: FreeType starts a contour with that
        // callback before any line or curve.
        out->contours.back().push_back({px, py});
        x = px;
        y = py;
    }

    static int moveTo(const FT_Vector* to, void* user)
    {
        OutlineWalk* walk = static_cast<OutlineWalk*>(user);
        walk->out->contours.emplace_back();
        walk->add(double(to->x), double(to->y));
        // Zero tells FreeType to go on; another value would end the walk.
        return 0;
    }

    static int lineTo(const FT_Vector* to, void* user)
    {
        static_cast<OutlineWalk*>(user)->add(double(to->x), double(to->y));
        return 0;
    }

    static int conicTo(const FT_Vector* c, const FT_Vector* to, void* user)
    {
        OutlineWalk* walk = static_cast<OutlineWalk*>(user);
        // The start is saved first, since add() moves the current point with each piece.
        double x0 = walk->x, y0 = walk->y;
        // Begins at 1 because the start is already in the contour; the last step has t = 1 and
        // lands exactly on the end. From (0, 0) by control (100, 200) to (200, 0), step 4 has
        // weights 0.25, 0.5 and 0.25 and gives (100, 100).
        for (int i = 1; i <= kCurveSteps; ++i) {
            double t = double(i) / kCurveSteps, u = 1 - t;
            walk->add(u * u * x0 + 2 * u * t * c->x + t * t * to->x, u * u * y0 + 2 * u * t * c->y + t * t * to->y);
        }
        return 0;
    }

    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        OutlineWalk* walk = static_cast<OutlineWalk*>(user);
        double x0 = walk->x, y0 = walk->y;
        for (int i = 1; i <= kCurveSteps; ++i) {
            double t = double(i) / kCurveSteps, u = 1 - t;
            // Bernstein weights, which add up to 1: halfway they are 1/8, 3/8, 3/8 and 1/8.
            double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            walk->add(a * x0 + b * c1->x + c * c2->x + d * to->x, a * y0 + b * c1->y + c * c2->y + d * to->y);
        }
        return 0;
    }
};

struct FontFile {
    std::string family;
    std::string path;
    int index = 0;
};

bool findFont(const std::string& family, FontFile& file, std::string& error)
{
    Pattern pattern(FcPatternCreate(), FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Both substitutions must come before the match. The first also leaves in the pattern the
    // aliases that acceptedFamilies() reads.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result), FcPatternDestroy);
    FcChar8* path = nullptr;
    // Fontconfig answers with its nearest font even for an unknown family, so a match counts only
    // if its name is accepted.
    if (match && isAccepted(match.get(), acceptedFamilies(pattern.get(), family), file.family) &&
        FcPatternGetString(match.get(), FC_FILE, 0, &path) == FcResultMatch) {
        // The path belongs to the match pattern, which is freed on return. The index picks a face
        // within a collection file and stays 0 if none is given.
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

}  // namespace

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
    // No FontFace owns the library yet, so this failure has to release it by hand. From the next
    // step on, the object's destructor cleans up.
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) {
        FT_Done_FreeType(library);
        error = "Cannot read font file ";
        error += file.path;
        return nullptr;
    }
    std::unique_ptr<FontFace> font(new FontFace(library, face, file.family));
    // Ascent plus descent is the cell height, as Windows sizes its fonts.
    FT_Size_RequestRec size = {FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, FT_Long(cellHeight) * 64, 0, 0};
    // FreeType measures in 1/64 pixel, so a 16-pixel cell is requested as 1024; the zero width
    // follows the height.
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
    // The face goes first: closing the library destroys its remaining faces, and the pointer would
    // then dangle.
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
}

int FontFace::ascent() const
{
    // Adding half a pixel, 32/64, before the shift rounds to the nearest: 800 becomes 832 >> 6 =
    // 13.
    return int((face_->size->metrics.ascender + 32) >> 6);
}

int FontFace::descent() const
{
    // FreeType's descender is negative below the baseline; the sign is turned so that the result
    // counts pixels downwards.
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
    // A bitmap in another pixel format keeps its advance but gets no bits, so text still moves on
    // by the right distance.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return glyph;
    glyph.width = int(bitmap.width);
    glyph.rows = int(bitmap.rows);
    glyph.pitch = bitmap.pitch;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // Copies whole rows with their padding, taking pitch as positive, that is, top row first. A
    // blank such as the space has no rows and copies nothing.
    glyph.bits.assign(bitmap.buffer, bitmap.buffer + size_t(bitmap.pitch) * bitmap.rows);
    return glyph;
}

GlyphOutline FontFace::outline(unsigned code) const
{
    GlyphOutline outline;
    // A character that cannot be loaded, or has no outline, gives no contours and zero metrics.
    if (FT_Load_Char(face_, code, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0 ||
        face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return outline;
    OutlineWalk walk{&outline};
    const FT_Outline_Funcs funcs = {
        OutlineWalk::moveTo, OutlineWalk::lineTo, OutlineWalk::conicTo, OutlineWalk::cubicTo, 0, 0};
    FT_Outline_Decompose(&face_->glyph->outline, &funcs, &walk);
    FT_BBox box;
    // The control box also encloses off-curve points, so the height can exceed that of the drawn
    // curve.
    FT_Outline_Get_CBox(&face_->glyph->outline, &box);
    // Unscaled glyphs are in font units.
    double em = face_->units_per_EM;
    // With 2048 units per em, a point at y = 1024 ends at 0.5.
    for (auto& contour : outline.contours)
        for (auto& point : contour)
            point = {point[0] / em, point[1] / em};
    outline.advance = double(face_->glyph->advance.x) / em;
    outline.height = double(box.yMax - box.yMin) / em;
    return outline;
}
