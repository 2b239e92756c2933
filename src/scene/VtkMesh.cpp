/*
 * Reads a wall from a legacy VTK file of polygons or of an unstructured grid and cuts its surface
 * cells into triangles. read() checks the dataset kind, then passes one keyword line at a time to
 * section(), whose helpers take that section's values from the same VtkLegacy scanner; each
 * section must therefore consume all its values before the next keyword is sought. Polygons and
 * strips become triangles at once, while grid cells wait in gridCells_ until CELL_TYPES says what
 * they are. Point indices are checked once, after the last section.
 */
#include "scene/WallMesh.h"

#include "data/Concat.h"
#include "data/VtkLegacy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Cells as offsets into their points' indices: cell c is
// connectivity[offsets[c] .. offsets[c + 1]).
struct Cells {
    // Starts with the one 0 that an empty list needs: n cells have n + 1 offsets, so size() would
    // wrap round if this vector were ever empty.
    std::vector<std::int64_t> offsets{0};
    std::vector<std::int64_t> connectivity;

    std::size_t size() const { return offsets.size() - 1; }
};

// How a cell's corners become triangles: a fan shares corner 0, a strip takes each run of three
// neighbouring corners, and a pixel lists its four corners row by row instead of round the edge.
enum class Surface { Fan, Strip, Pixel, None };

// VTK's cell type numbers of surfaces; others (lines, solids) are no wall.
Surface surfaceOf(std::int64_t cellType)
{
    switch (cellType) {
    case 5:  // triangle
    case 7:  // polygon
    case 9:  // quad
        return Surface::Fan;
    case 6: return Surface::Strip;
    case 8: return Surface::Pixel;
    default: return Surface::None;
    }
}

class VtkMeshReader {
public:
    VtkMeshReader(std::string_view bytes, WallMesh& mesh, std::string& error) : vtk_(bytes), mesh_(mesh), error_(error)
    {
    }

    bool read();

private:
    bool section(const std::vector<std::string_view>& words, bool& done);
    bool points(const std::vector<std::string_view>& words);
    bool cells(const std::vector<std::string_view>& words, Cells& out);
    bool cellTypes(const std::vector<std::string_view>& words);
    bool skipField(const std::vector<std::string_view>& words);
    bool indexArray(const char* keyword, std::uint64_t count, std::vector<std::int64_t>& out);
    bool words(const std::vector<std::string_view>& words, std::size_t count);
    void addSurface(const std::int64_t* corner, std::size_t n, Surface kind);
    void addCells(const Cells& cells, Surface kind);
    bool indicesInRange();

    VtkLegacy vtk_;
    WallMesh& mesh_;
    std::string& error_;
    // Filled by CELLS and used by CELL_TYPES, which must come after it.
    Cells gridCells_;
    // Cells that gave no triangle; it matters only when the mesh ends up with none at all.
    std::size_t passedOver_ = 0;
};

// The count includes the keyword itself, so words(line, 3) asks for two values and the message
// says 2. The line must hold at least one word.
bool VtkMeshReader::words(const std::vector<std::string_view>& line, std::size_t count)
{
    if (line.size() >= count)
        return true;
    error_ = concat(vtk_.place(), ": \"", std::string(line[0]), "\" needs ", std::to_string(count - 1), " values");
    return false;
}

bool VtkMeshReader::read()
{
    mesh_ = WallMesh();
    if (!vtk_.open(error_))
        return false;
    if (vtk_.dataset() != "POLYDATA" && vtk_.dataset() != "UNSTRUCTURED_GRID") {
        error_ = concat(vtk_.place(), ": a wall is POLYDATA or UNSTRUCTURED_GRID, not ", vtk_.dataset());
        return false;
    }
    std::vector<std::string_view> line;
    bool done = false;
    while (!done && vtk_.keywordLine(line))
        if (!section(line, done))
            return false;
    // Waits until every section is read, because cells may stand before POINTS in the file.
    if (!indicesInRange())
        return false;
    // A file without triangles is refused only if cells were passed over here; one with no such
    // cells succeeds with an empty list of triangles, which callers must expect.
    if (mesh_.triangles.empty() && passedOver_ > 0) {
        error_ =
            concat("its ", std::to_string(passedOver_), " cells hold no surface (triangles, quads, polygons, strips)");
        return false;
    }
    return true;
}

// Point and cell data come after the shape: the wall is read by then.
bool VtkMeshReader::section(const std::vector<std::string_view>& line, bool& done)
{
    const std::string_view keyword = line[0];
    if (keyword == "POINTS")
        return points(line);
    if (keyword == "POLYGONS" || keyword == "TRIANGLE_STRIPS" || keyword == "VERTICES" || keyword == "LINES") {
        // VERTICES and LINES are parsed too, though they add nothing to the wall: their values
        // have to be consumed to reach the next keyword.
        Cells read;
        if (!cells(line, read))
            return false;
        if (keyword == "POLYGONS" || keyword == "TRIANGLE_STRIPS")
            addCells(read, keyword == "POLYGONS" ? Surface::Fan : Surface::Strip);
        return true;
    }
    if (keyword == "CELLS")
        return cells(line, gridCells_);
    if (keyword == "CELL_TYPES")
        return cellTypes(line);
    if (keyword == "FIELD")
        return skipField(line);
    // The return value doubles as success: a data section ends the loop without an error, and an
    // unknown keyword stops the read with one.
    done = keyword == "POINT_DATA" || keyword == "CELL_DATA";
    if (!done)
        error_ = concat(vtk_.place(), ": \"", keyword, "\" is not a section of a wall");
    return done;
}

bool VtkMeshReader::points(const std::vector<std::string_view>& line)
{
    std::uint64_t n = 0;
    std::vector<double> xyz;
    // The tests run left to right, so n is bounded before it is multiplied. The limit, 1431655765,
    // keeps n * 3 within 32 bits and leaves point indices that fit the mesh's 32-bit triangles.
    if (!words(line, 3) || !vtk_.count(line[1], n, error_) || n > (UINT32_MAX / 3) ||
        !vtk_.reals(n * 3, line[2], xyz, error_))
        return false;
    // Replaces the points of an earlier POINTS section instead of adding to them.
    mesh_.points.resize(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        const double* p = &xyz[i * 3];
        if (!wallPoint(p[0], p[1], p[2], mesh_.points[i])) {
            error_ = concat("point ", std::to_string(i), " is not three finite numbers");
            return false;
        }
    }
    return true;
}

// Before 5.1: "POLYGONS n size", then each cell as its count and indices.
// From 5.1: "POLYGONS offsets connectivity", then "OFFSETS type" and
// "CONNECTIVITY type" lines, each with its values.
bool VtkMeshReader::cells(const std::vector<std::string_view>& line, Cells& out)
{
    std::uint64_t first = 0, second = 0;
    // The two numbers change meaning with the version: cell count and total of integers in the
    // older layout, lengths of the offset and connectivity arrays in the newer one.
    if (!words(line, 3) || !vtk_.count(line[1], first, error_) || !vtk_.count(line[2], second, error_))
        return false;
    if (vtk_.offsetCells()) {
        if (!indexArray("OFFSETS", first, out.offsets) || !indexArray("CONNECTIVITY", second, out.connectivity))
            return false;
        // An OFFSETS array of length 0 has overwritten the initial 0, so it is put back for
        // size().
        if (out.offsets.empty())
            out.offsets.push_back(0);
    } else {
        std::vector<std::int64_t> flat;
        if (!vtk_.integers(second, "int", flat, error_))
            return false;
        out.connectivity.reserve(flat.size());
        // Walks the counts and indices: "2 9" with 4 0 1 2 3 3 0 1 4 takes four indices at 0,
        // moves to 5, takes three, and leaves offsets 0, 4, 7.
        for (std::size_t at = 0, c = 0; c < first; ++c) {
            std::int64_t n = at < flat.size() ? flat[at] : -1;
            // The -1 that stands for an exhausted list is caught first, so the subtraction runs
            // only while at is inside the list and cannot wrap.
            if (n < 0 || std::uint64_t(n) > flat.size() - at - 1) {
                error_ = concat(vtk_.place(), ": cell ", std::to_string(c), " runs past the end of its list");
                return false;
            }
            out.connectivity.insert(out.connectivity.end(), flat.begin() + at + 1, flat.begin() + at + 1 + n);
            out.offsets.push_back(std::int64_t(out.connectivity.size()));
            at += n + 1;
        }
    }
    // Both layouts pass this check. Later code forms pointers and lengths from neighbouring
    // offsets without looking again, so they must not be negative, fall, or go beyond the
    // connectivity.
    for (std::size_t c = 0; c + 1 < out.offsets.size(); ++c) {
        if (out.offsets[c] < 0 || out.offsets[c] > out.offsets[c + 1] ||
            out.offsets[c + 1] > std::int64_t(out.connectivity.size())) {
            error_ = concat(vtk_.place(), ": the offset of cell ", std::to_string(c), " is out of order or range");
            return false;
        }
    }
    return true;
}

bool VtkMeshReader::cellTypes(const std::vector<std::string_view>& line)
{
    std::uint64_t n = 0;
    std::vector<std::int64_t> types;
    if (!words(line, 2) || !vtk_.count(line[1], n, error_) || !vtk_.integers(n, "int", types, error_))
        return false;
    // Without this match the loop below would read offsets that do not exist. A non-empty
    // CELL_TYPES before CELLS fails here too, as gridCells_ is then still empty.
    if (n != gridCells_.size()) {
        error_ = concat(vtk_.place(), ": ", std::to_string(n), " cell types for ", std::to_string(gridCells_.size()),
                        " cells");
        return false;
    }
    for (std::size_t c = 0; c < n; ++c) {
        const std::int64_t* corner = gridCells_.connectivity.data() + gridCells_.offsets[c];
        addSurface(corner, std::size_t(gridCells_.offsets[c + 1] - gridCells_.offsets[c]), surfaceOf(types[c]));
    }
    return true;
}

// "FIELD name n", then n arrays "name components tuples type" with values.
bool VtkMeshReader::skipField(const std::vector<std::string_view>& line)
{
    std::uint64_t arrays = 0;
    if (!words(line, 3) || !vtk_.count(line[2], arrays, error_))
        return false;
    std::vector<std::string_view> array;
    // Reused for each array and never looked at; reading the values is how the scanner gets past
    // them.
    std::vector<double> values;
    for (std::uint64_t a = 0; a < arrays; ++a) {
        std::uint64_t components = 0, tuples = 0;
        if (!vtk_.keywordLine(array)) {
            error_ = concat(vtk_.place(), ": the file ends inside its field");
            return false;
        }
        if (!words(array, 4) || !vtk_.count(array[1], components, error_) || !vtk_.count(array[2], tuples, error_))
            return false;
        // The values' count is checked against the bytes left as they are read.
        const std::uint64_t count = tuples != 0 && components > UINT32_MAX / tuples ? UINT64_MAX : components * tuples;
        // A product beyond 32 bits has become UINT64_MAX instead of wrapping to a small count:
        // with 3 components and 2000000000 tuples, UINT32_MAX / tuples is 2, and 3 exceeds it.
        if (!vtk_.reals(count, array[3], values, error_))
            return false;
    }
    return true;
}

// The "OFFSETS type" or "CONNECTIVITY type" line and its values.
bool VtkMeshReader::indexArray(const char* keyword, std::uint64_t count, std::vector<std::int64_t>& out)
{
    std::vector<std::string_view> line;
    if (!vtk_.keywordLine(line) || line[0] != keyword || line.size() < 2) {
        error_ = concat(vtk_.place(), ": ", keyword, " expected");
        return false;
    }
    return vtk_.integers(count, line[1], out, error_);
}

void VtkMeshReader::addCells(const Cells& cells, Surface kind)
{
    for (std::size_t c = 0; c < cells.size(); ++c)
        addSurface(cells.connectivity.data() + cells.offsets[c], std::size_t(cells.offsets[c + 1] - cells.offsets[c]),
                   kind);
}

// Expects corner to point at n readable indices, which the offset check in cells() ensures. The
// index values themselves are still unchecked here.
void VtkMeshReader::addSurface(const std::int64_t* corner, std::size_t n, Surface kind)
{
    // An index above 32 bits is held at UINT32_MAX, and -1 casts to that same number. points()
    // never admits so many points, so indicesInRange() refuses both.
    auto add = [this, corner](std::size_t a, std::size_t b, std::size_t c) {
        for (std::size_t k : {a, b, c})
            mesh_.triangles.push_back(static_cast<std::uint32_t>(std::min<std::int64_t>(corner[k], UINT32_MAX)));
    };
    if (kind == Surface::None || n < 3) {
        ++passedOver_;
        return;
    }
    // Corners 0 1 form one row and 2 3 the next, so going round the edge is 0, 1, 3, 2. A pixel
    // with another number of corners falls through to the fan.
    if (kind == Surface::Pixel && n == 4) {
        add(0, 1, 3);
        add(0, 3, 2);
    } else if (kind == Surface::Strip) {
        // Every other triangle turns the other way round.
        for (std::size_t k = 0; k + 2 < n; ++k)
            k % 2 == 0 ? add(k, k + 1, k + 2) : add(k + 1, k, k + 2);
    } else {
        // Five corners give (0,1,2), (0,2,3) and (0,3,4). A fan covers the polygon exactly when it
        // is convex.
        for (std::size_t k = 1; k + 1 < n; ++k)
            add(0, k, k + 1);
    }
}

bool VtkMeshReader::indicesInRange()
{
    for (std::size_t i = 0; i < mesh_.triangles.size(); ++i) {
        // This is the one place that ties triangles to points; it also catches cells in a file
        // that has no POINTS section.
        if (mesh_.triangles[i] >= mesh_.points.size()) {
            error_ = concat("triangle ", std::to_string(i / 3), " uses point ", std::to_string(mesh_.triangles[i]),
                            ", but the file has ", std::to_string(mesh_.points.size()), " points");
            return false;
        }
    }
    return true;
}

}  // namespace

bool parseVtkMesh(std::string_view bytes, WallMesh& mesh, std::string& error)
{
    return VtkMeshReader(bytes, mesh, error).read();
}
