/*
 * Checks the readers that turn a wall file into points and a flat list of triangle indices. The
 * sample files are built in memory, as text or through binaryStl, and reach the code either by
 * readWallMesh from a temporary file or directly by parseStl and parseVtkMesh. Accepted files are
 * compared by point count and exact indices, then by some coordinates. Refused files are compared
 * by the text of their error, which has to name the file and the place.
 */
#include "scene/WallMesh.h"

#include "data/TestFiles.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace {

// A binary STL of the triangles given as nine floats each, with the count
// written as `count` (the true count unless told otherwise).
std::string binaryStl(const std::vector<std::array<float, 9>>& triangles, std::string header = "binary",
                      long count = -1)
{
    // The header takes exactly 80 bytes, so a short one is padded and a long one cut. The triangle
    // count then lies at byte 80 and the first record at byte 84.
    header.resize(80, ' ');
    std::string bytes = header;
    // A count of zero or more is written even when it is wrong, which is how a file that promises
    // too many triangles is made. The bytes go out in the machine's own order, so this needs a
    // little-endian machine to match the format.
    std::uint32_t n = static_cast<std::uint32_t>(count < 0 ? triangles.size() : count);
    bytes.append(reinterpret_cast<const char*>(&n), 4);
    for (const auto& t : triangles) {
        bytes.append(12, '\0');  // the facet normal, which is not read
        bytes.append(reinterpret_cast<const char*>(t.data()), 36);
        // The two attribute bytes that end a record, making it 12 + 36 + 2 = 50 bytes long.
        bytes.append(2, '\0');
    }
    return bytes;
}

const std::array<float, 9> kUnitTriangle{0, 0, 0, 1, 0, 0, 0, 1, 0};
// The same triangle at z = 1, so that a point shows which of the two it came from.
const std::array<float, 9> kRaisedTriangle{0, 0, 1, 1, 0, 1, 0, 1, 1};

// The last vertex is written with a plus sign and an exponent to check that both forms of number
// are read.
const char* const kAsciiStl = "solid drum\n"
                              " facet normal 0 0 1\n  outer loop\n"
                              "   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n"
                              "  endloop\n endfacet\n"
                              " facet normal 0 0 1\n  outer loop\n"
                              "   vertex 0 0 1\n   vertex 1 0 1\n   vertex +0 1e0 1\n"
                              "  endloop\n endfacet\n"
                              "endsolid drum\n";

// A unit square of four points as one quad polygon.
const char* const kVtkQuad = "# vtk DataFile Version 3.0\n"
                             "wall\n"
                             "ASCII\n"
                             "DATASET POLYDATA\n"
                             "POINTS 4 float\n"
                             "0 0 0 1 0 0 1 1 0 0 1 0\n"
                             "POLYGONS 1 5\n"
                             "4 0 1 2 3\n"
                             "POINT_DATA 4\n"
                             "SCALARS id int 1\nLOOKUP_TABLE default\n1 2 3 4\n";

// Three indices for each triangle, counted from 0 whatever the file's own numbering.
struct Good {
    const char* name;
    std::string bytes;
    std::size_t points;
    std::vector<std::uint32_t> triangles;
};

// Each reader, and the shapes each file kind gives its faces in.
TEST(WallMesh, ReadsEachKindOfFile)
{
    // STL shares no points, so two triangles give six. A quad is cut from its first corner into 0
    // 1 2 and 0 2 3. A strip swaps two corners in its second triangle, 2 1 3, to keep the same
    // side in front. A pixel stores its corners row by row, so its outline is 0 1 3 2. In the OBJ
    // file, -3 -2 -1 count back from four vertices and give 1 2 3.
    const Good cases[] = {
        {"ascii stl", kAsciiStl, 6, {0, 1, 2, 3, 4, 5}},
        {"binary stl", binaryStl({kUnitTriangle, kRaisedTriangle}), 6, {0, 1, 2, 3, 4, 5}},
        {"binary stl whose header says solid", binaryStl({kUnitTriangle}, "solid made by CAD"), 3, {0, 1, 2}},
        {"empty ascii stl", "solid nothing\nendsolid nothing\n", 0, {}},
        {"vtk quad polygon", kVtkQuad, 4, {0, 1, 2, 0, 2, 3}},
        {"vtk triangle strip",
         "# vtk DataFile Version 2.0\nstrip\nASCII\nDATASET POLYDATA\nPOINTS 4 double\n0 0 0 1 0 0 0 1 0 1 1 0\n"
         "LINES 1 3\n2 0 1\nTRIANGLE_STRIPS 1 5\n4 0 1 2 3\n",
         4,
         {0, 1, 2, 2, 1, 3}},
        {"vtk unstructured grid: triangle, pixel, tetra passed over",
         "# vtk DataFile Version 3.0\ngrid\nASCII\nDATASET UNSTRUCTURED_GRID\nFIELD FieldData 1\nTIME 1 1 double\n"
         "0.5\nPOINTS 4 float\n0 0 0 1 0 0 0 1 0 1 1 0\nCELLS 3 14\n3 0 1 2\n4 0 1 2 3\n4 0 1 2 3\n"
         "CELL_TYPES 3\n5\n8\n10\nCELL_DATA 3\n",
         4,
         {0, 1, 2, 0, 1, 3, 0, 3, 2}},
        {"vtk 5.1 offsets and connectivity, with metadata",
         "# vtk DataFile Version 5.1\nnew\nASCII\nDATASET POLYDATA\nPOINTS 4 float\n0 0 0 1 0 0 1 1 0 0 1 0\n"
         "METADATA\nINFORMATION 1\nNAME L2_NORM_RANGE LOCATION vtkDataArray\nDATA 2 0 1.41421\n\n"
         "POLYGONS 3 7\nOFFSETS vtktypeint64\n0 3 7\nCONNECTIVITY vtktypeint64\n0 1 2 0 1 2 3\n",
         4,
         {0, 1, 2, 0, 1, 2, 0, 2, 3}},
        {"obj: a quad, and a triangle by negative indices",
         "# wall\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1 4//1\nf -3 -2 -1\nl 1 2\n",
         4,
         {0, 1, 2, 0, 2, 3, 1, 2, 3}},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WallMesh mesh;
        std::string error;
        // The file name has no extension, so the kind has to be found from the contents.
        ASSERT_TRUE(readWallMesh(dir.write("wall", c.bytes), mesh, error)) << error;
        EXPECT_EQ(mesh.points.size(), c.points);
        EXPECT_EQ(mesh.triangles, c.triangles);
    }
}

TEST(WallMesh, KeepsThePointsAsWritten)
{
    // One mesh goes through all three parses, and the points checked differ from what the parse
    // before left in their places. A reader that added to the old points would fail.
    WallMesh mesh;
    std::string error;
    ASSERT_TRUE(parseStl(kAsciiStl, mesh, error)) << error;
    // Point 4 is the second vertex of the second facet: three points from the first facet, then
    // index 1.
    EXPECT_EQ(mesh.points[4], (Vec3{1, 0, 1}));
    EXPECT_EQ(mesh.points[5], (Vec3{0, 1, 1}));
    ASSERT_TRUE(parseStl(binaryStl({kRaisedTriangle}), mesh, error)) << error;
    EXPECT_EQ(mesh.points[1], (Vec3{1, 0, 1}));
    ASSERT_TRUE(parseVtkMesh(kVtkQuad, mesh, error)) << error;
    EXPECT_EQ(mesh.points[2], (Vec3{1, 1, 0}));
}

// Binary VTK values are big-endian, right after their keyword line.
TEST(WallMesh, ReadsBinaryVtk)
{
    // Puts the highest byte first, whatever the machine's order: 3 becomes the bytes 0, 0, 0, 3.
    auto big32 = [](std::uint32_t v) {
        std::string b(4, '\0');
        for (int k = 0; k < 4; ++k)
            b[k] = static_cast<char>(v >> (24 - 8 * k));
        return b;
    };
    std::string bytes = "# vtk DataFile Version 3.0\nbinary\nBINARY\nDATASET POLYDATA\nPOINTS 3 float\n";
    for (float f : kRaisedTriangle) {
        std::uint32_t raw;
        // Copies the bits of the float. A conversion would turn 1.0 into the integer 1 and lose
        // the format.
        std::memcpy(&raw, &f, 4);
        bytes += big32(raw);
    }
    // The 4 in the keyword line counts the values that follow: the cell's size of 3 and its three
    // indices.
    bytes += "\nPOLYGONS 1 4\n" + big32(3) + big32(0) + big32(1) + big32(2) + "\n";
    WallMesh mesh;
    std::string error;
    ASSERT_TRUE(parseVtkMesh(bytes, mesh, error)) << error;
    EXPECT_EQ(mesh.points[1], (Vec3{1, 0, 1}));
    EXPECT_EQ(mesh.triangles, (std::vector<std::uint32_t>{0, 1, 2}));
}

struct Bad {
    const char* name;
    std::string bytes;
    // A part of the expected error, looked up with find, so the text round it may change.
    const char* message;
};

// Every refusal names the file and says where and what.
TEST(WallMesh, RefusesBadFilesSayingWhere)
{
    // Needed for the binary STL, where the value is stored as bits and not as a word.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string vtkHead = "# vtk DataFile Version 3.0\nw\nASCII\nDATASET POLYDATA\n";
    // The STL sizes follow from 84 bytes before the records and 50 for each. Two triangles make
    // 184 bytes; cut to 160, they leave 76, which is one record and 26 bytes. The second triangle
    // starts at byte 84 + 50 = 134. The index -1 appears as 4294967295 because indices are
    // unsigned 32-bit, and 1e300 is finite as a double but not as a float.
    const Bad cases[] = {
        {"stl nan", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex nan 0 0\n",
         "line 5: a vertex is three finite numbers"},
        {"stl four vertices",
         "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 0\n",
         "line 7: a facet has more than three vertices"},
        {"stl cut", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n", "the file ends inside a facet"},
        {"stl count too high", binaryStl({kUnitTriangle, kUnitTriangle}, "b", 3),
         "the binary STL says 3 triangles, but its 184 bytes hold 2"},
        {"stl cut record", binaryStl({kUnitTriangle, kUnitTriangle}).substr(0, 160),
         "the binary STL says 2 triangles, but its 160 bytes hold 1 and 26 bytes more"},
        {"binary stl nan", binaryStl({kUnitTriangle, {0, 0, 0, nan, 0, 0, 0, 1, 0}}),
         "triangle 2 (byte 134) has a point that is not a finite number"},
        {"vtk index out of range", vtkHead + "POINTS 3 float\n0 0 0 1 0 0 0 1 0\nPOLYGONS 1 4\n3 0 1 9\n",
         "triangle 0 uses point 9, but the file has 3 points"},
        {"vtk negative index", vtkHead + "POINTS 3 float\n0 0 0 1 0 0 0 1 0\nPOLYGONS 1 4\n3 0 -1 2\n",
         "uses point 4294967295"},
        {"vtk nan point", vtkHead + "POINTS 2 float\n0 0 0 nan 0 0\n", "point 1 is not three finite numbers"},
        {"vtk point beyond a float", vtkHead + "POINTS 1 double\n0 1e300 0\n", "point 0 is not three finite numbers"},
        {"stl facet inside a facet", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nfacet normal 0 0 1\n",
         "line 5: a facet begins before the one before it ends"},
        {"vtk count beyond the file", vtkHead + "POINTS 1000000000 float\n0 0 0\n", "values cannot fit in the"},
        {"vtk cut", vtkHead + "POINTS 3 float\n0 0 0 1 0 0 0 1\n", "value 9 of 9 is missing (the file ends)"},
        {"vtk word for a number", vtkHead + "POINTS 1 float\n0 zero 0\n", "line 6: value 2 of 3 is not a number"},
        {"vtk cell past its list", vtkHead + "POINTS 3 float\n0 0 0 1 0 0 0 1 0\nPOLYGONS 1 3\n3 0 1\n",
         "cell 0 runs past the end of its list"},
        {"vtk volume data", "# vtk DataFile Version 3.0\nv\nASCII\nDATASET STRUCTURED_POINTS\n",
         "a wall is POLYDATA or UNSTRUCTURED_GRID, not STRUCTURED_POINTS"},
        {"vtk solids only",
         "# vtk DataFile Version 3.0\ng\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS 4 float\n0 0 0 1 0 0 0 1 0 0 0 1\n"
         "CELLS 1 5\n4 0 1 2 3\nCELL_TYPES 1\n10\n",
         "its 1 cells hold no surface"},
        {"vtk unknown type", vtkHead + "POINTS 1 bit\n0 0 0\n", "values of type \"bit\" are not read"},
        {"obj index out of range", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n",
         "line 4: vertex 4 is not among the 3 before it"},
        {"obj nan", "v 0 0 0\nv inf 0 0\n", "line 2: a vertex is three finite numbers"},
        {"obj two corners", "v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs three corners"},
        {"nothing known", "hello\n", "not a wall mesh this program reads (STL, legacy VTK or OBJ)"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WallMesh mesh;
        std::string error;
        // Kept because the error has to quote this exact path.
        const std::string path = dir.write("wall.file", c.bytes);
        // The error is checked only after a refusal, since a file that was accepted has no message
        // to compare.
        ASSERT_FALSE(readWallMesh(path, mesh, error));
        EXPECT_NE(error.find("\"" + path + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
