/*
 * Feeds triangle files and OBJ meshes to their emit functions, which record their calls in a
 * RetainedGeometry. primitives() and callsOf() then turn the recording into vertices and call
 * counts to compare. Bad input must shrink the drawing or leave it empty.
 */
#include "Recorded.h"
#include "render/Tessellation.h"
#include "scene/ObjMesh.h"

#include <gtest/gtest.h>

namespace {

const std::string kFiles = GRANULUX_TEST_DATA;

TEST(TriangleFile, SixNumbersPerVertexAndNothingOfAPartialGroup)
{
    std::vector<float> groups = readTriangleFile(kFiles + "/partial.txt");
    ASSERT_EQ(groups.size(), 7u * 6);
    RetainedGeometry g;
    emitTriangleFile(g, groups);
    EXPECT_EQ(callsOf(g, RetainedGeometry::Op::TexCoord).size(), 1u);
    auto prims = primitives(g);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].type, Primitive::Triangles);
    const auto& v = prims[0].vertices;
    // Seven is no multiple of three: the emitter passes on the odd vertex and does not trim to
    // whole triangles.
    ASSERT_EQ(v.size(), 7u);
    EXPECT_EQ(v[3].p, (V3{2, 0, 0}));
    EXPECT_EQ(v[3].n, (V3{0, 1, 0}));
    EXPECT_EQ(v[6].p, (V3{9, 9, 9}));
    EXPECT_EQ(v[0].s, 0);
    EXPECT_EQ(v[0].t, 0);
}

TEST(TriangleFile, UnopenableFileDrawsNothing)
{
    std::vector<float> groups = readTriangleFile(kFiles + "/no-such-file.txt");
    EXPECT_TRUE(groups.empty());
    RetainedGeometry g;
    emitTriangleFile(g, groups);
    // Not even an empty begin and end pair, or the single texture coordinate, may be recorded.
    EXPECT_TRUE(g.calls().empty());
}

TEST(ObjMeshDrawing, SkipsWhatPointsOutsideTheMesh)
{
    ObjMesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.normals = {{0, 0, 1}};
    mesh.texCoords = {{0.5f, 0.25f, 0}};
    // Three numbers make a corner, in the order normal, texture, vertex, and nine make a triangle.
    // A negative index names nothing.
    mesh.corners = {
        0,  0,  0, 0,  -1, 1, 0, 0, 2,  // whole triangle, normal and texture on the corners that name them
        -1, -1, 0, 0,  0,  5, 0, 0, 2,  // vertex 5 does not exist: the triangle is left out
        7,  3,  2, -2, -1, 1, 0, 9, 0,  // normal 7, texture 3 and 9 skipped; vertices drawn
        0,  0,  0, 0,  0,  1,           // two corners: no triangle
    };
    RetainedGeometry g;
    emitObjMesh(g, mesh, 2);
    auto prims = primitives(g);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].type, Primitive::Triangles);
    const auto& v = prims[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    // The last argument of emitObjMesh scales positions: vertex 1 at x = 1 comes out at x = 2.
    EXPECT_EQ(v[1].p, (V3{2, 0, 0}));
    EXPECT_EQ(v[5].p, (V3{0, 0, 0}));
    // Three normals come from the first triangle and one from the last corner of the third, where
    // 7 and -2 are skipped. Both texture coordinates come from the first triangle.
    EXPECT_EQ(callsOf(g, RetainedGeometry::Op::Normal).size(), 4u);
    EXPECT_EQ(callsOf(g, RetainedGeometry::Op::TexCoord).size(), 2u);
    EXPECT_EQ(v[0].s, 0.5);
    EXPECT_EQ(v[0].t, 0.25);
}

TEST(ObjMeshDrawing, EmptyMeshDrawsNothing)
{
    RetainedGeometry g;
    emitObjMesh(g, ObjMesh(), 1);
    EXPECT_TRUE(g.calls().empty());
}

}  // namespace
