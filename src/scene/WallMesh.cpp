/*
 * Loads a wall mesh from a file, choosing the parser by content and not by the file's name, and
 * holds the OBJ parser and the point checks. readWallMesh reads the whole file into memory, tries
 * the format tests in turn and puts the path before whatever reason a parser gives. The parsers
 * share wallPoint, directly or through readWallPoint, or make the same finite test, so a
 * successful read yields finite coordinates.
 */
#include "scene/WallMesh.h"

#include "data/Concat.h"
#include "data/SafeFile.h"
#include "data/TextScanner.h"

#include <cmath>

namespace {

// Meshes of tens of millions of triangles fit; a pipe or device never hangs the read.
constexpr std::uint64_t kMostBytes = std::uint64_t(8) << 30;

// substr stops at the end of the text, so a text shorter than the start compares unequal.
bool startsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

std::string_view withoutLeadingBlanks(std::string_view text)
{
    std::size_t start = text.find_first_not_of(" \t\r\n");
    // An all-blank text is handled apart because substr throws when given npos.
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// An OBJ file has a vertex line ("v 1 2 3") near its start.
bool looksLikeObj(std::string_view bytes)
{
    std::string_view head = bytes.substr(0, 4096);
    return startsWith(head, "v ") || head.find("\nv ") != std::string_view::npos;
}

// "f 1 2 3 4", "f 1/1/1 2/2/2 3/3/3": the vertex index of each corner, from
// 1 (negative ones count back from the last vertex read).
bool objFace(TextScanner& line, std::size_t pointsSoFar, std::vector<std::uint32_t>& corners, std::string& error)
{
    corners.clear();
    for (std::string_view corner = line.word(); !corner.empty(); corner = line.word()) {
        // Only the part before the first slash counts; without a slash, find gives npos and substr
        // keeps the whole word.
        TextScanner index(corner.substr(0, corner.find('/')));
        std::int64_t i = 0;
        if (!index.integer(i) || i == 0) {
            error = concat("\"", corner, "\" is not a vertex index");
            return false;
        }
        // With 8 points so far, both 8 and -1 give index 7, while -9 gives -1 and is refused
        // below.
        std::int64_t at = i > 0 ? i - 1 : std::int64_t(pointsSoFar) + i;
        if (at < 0 || at >= std::int64_t(pointsSoFar)) {
            error =
                concat("vertex ", std::to_string(i), " is not among the ", std::to_string(pointsSoFar), " before it");
            return false;
        }
        corners.push_back(static_cast<std::uint32_t>(at));
    }
    if (corners.size() < 3)
        error = "a face needs three corners";
    return corners.size() >= 3;
}

}  // namespace

bool wallPoint(double x, double y, double z, Vec3& out)
{
    // Narrowed first and tested afterwards: 1e300 is finite as a double but infinite as a float.
    // The output is written even when the answer is false.
    out = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

bool readWallPoint(TextScanner& text, Vec3& out)
{
    double x = 0, y = 0, z = 0;
    return text.number(x) && text.number(y) && text.number(z) && wallPoint(x, y, z, out);
}

// Faces of more than three corners are fans of triangles; lines, points,
// normals and materials are passed over.
bool parseObjWall(std::string_view bytes, WallMesh& mesh, std::string& error)
{
    mesh = WallMesh();
    TextScanner text(bytes);
    std::vector<std::uint32_t> corners;
    while (!text.atEnd()) {
        std::string_view keyword = text.word();
        // Taken before restOfLine moves the scanner on, so that an error names the place of this
        // keyword.
        const std::string place = text.place();
        TextScanner line(text.restOfLine());
        if (keyword == "v") {
            Vec3 p;
            if (!readWallPoint(line, p)) {
                error = concat(place, ": a vertex is three finite numbers");
                return false;
            }
            mesh.points.push_back(p);
        } else if (keyword == "f") {
            // Passing the current number of points means a face can use only vertices that stand
            // before it, so each stored index is valid at once and needs no later check.
            if (!objFace(line, mesh.points.size(), corners, error)) {
                error = concat(place, ": ", error);
                return false;
            }
            // Corners a b c d give (a,b,c) and (a,c,d).
            for (std::size_t k = 1; k + 1 < corners.size(); ++k)
                mesh.triangles.insert(mesh.triangles.end(), {corners[0], corners[k], corners[k + 1]});
        }
    }
    return true;
}

bool readWallMesh(const std::string& path, WallMesh& mesh, std::string& error)
{
    std::string bytes, why;
    if (!readRegularFile(path, kMostBytes, bytes, why)) {
        error = concat("Cannot read the wall \"", path, "\": ", why);
        return false;
    }
    std::string_view text = withoutLeadingBlanks(bytes);
    bool read = false;
    // The order matters. The exact size test goes first because a binary STL header may hold any
    // text, and the looser OBJ search follows the formats with a fixed opening. At the 84-byte
    // branch the size test has already failed, so parseStl is there for its reason.
    if (isBinaryStl(bytes) || startsWith(text, "solid"))
        read = parseStl(bytes, mesh, why);
    else if (startsWith(bytes, "# vtk DataFile"))
        read = parseVtkMesh(bytes, mesh, why);
    else if (looksLikeObj(bytes))
        read = parseObjWall(bytes, mesh, why);
    else if (bytes.size() >= 84)
        read = parseStl(bytes, mesh, why);  // binary, or says why not
    else
        why = "not a wall mesh this program reads (STL, legacy VTK or OBJ)";
    if (!read)
        error = concat("Cannot read the wall \"", path, "\": ", why);
    return read;
}
