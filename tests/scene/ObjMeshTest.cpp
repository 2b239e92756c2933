#include "scene/ObjMesh.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const std::string kFiles = GRANULUX_TEST_DATA;

// Loads OBJ text through a file, as the descriptor's elements do.
ObjMesh load(const std::string& text)
{
    // Named per test and process: ctest runs tests side by side.
    std::string name = testing::TempDir() + "granulux-objmesh-";
    name += testing::UnitTest::GetInstance()->current_test_info()->name();
    name += '-';
    name += std::to_string(::getpid());
    name += ".obj";
    std::ofstream(name) << text;
    ObjMesh mesh;
    EXPECT_TRUE(mesh.loadObj(name));
    std::remove(name.c_str());
    return mesh;
}

void expectVec(const Vec3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-6);
    EXPECT_NEAR(v.y, y, 1e-6);
    EXPECT_NEAR(v.z, z, 1e-6);
}

const char* kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

TEST(ObjMesh, CornerTriplesAreNormalTextureVertex)
{
    struct Case {
        const char* face;
        std::vector<std::int32_t> corners;
    } cases[] = {
        {"f 1 2 3", {0, -1, 0, 1, -1, 1, 2, -1, 2}},
        {"f 1//4 2//5 3//6", {3, -1, 0, 4, -1, 1, 5, -1, 2}},
        {"f 1/7 2/8 3/9", {0, 6, 0, 1, 7, 1, 2, 8, 2}},
        {"f 1/7/4 2/8/5 3/9/6", {3, 6, 0, 4, 7, 1, 5, 8, 2}},
        // Out of range indices are kept as the file gives them.
        {"f 0 -1 9", {-1, -1, -1, -2, -1, -2, 8, -1, 8}},
        {"f 99999999999 x 3", {INT_MAX, -1, INT_MAX, -1, -1, -1, 2, -1, 2}},
        {"f -99999999999999999999 1/-99999999999999999999 3", {INT_MIN, -1, INT_MIN, 0, INT_MIN, 0, 2, -1, 2}},
        // Four corners are stored one by one.
        {"f 1 2 3 1", {0, -1, 0, 1, -1, 1, 2, -1, 2, 0, -1, 0}},
        // A face ends with its line.
        {"f 1 2\n3", {0, -1, 0, 1, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        ObjMesh mesh = load(std::string(kTriangle) + c.face + "\n");
        EXPECT_EQ(mesh.corners, c.corners);
    }
}

TEST(ObjMesh, ComputedNormalsOfOneTriangleAreItsFaceNormal)
{
    ObjMesh mesh = load(std::string(kTriangle) + "f 1 2 3\n");
    ASSERT_EQ(mesh.vertices.size(), 3u);
    ASSERT_EQ(mesh.normals.size(), 3u);
    for (const Vec3& n : mesh.normals)
        expectVec(n, 0, 0, 1);
}

TEST(ObjMesh, CubeCornerNormalsSumTheTrianglesThatUseThem)
{
    ObjMesh mesh;
    ASSERT_TRUE(mesh.loadObj(kFiles + "/cube.obj"));
    ASSERT_EQ(mesh.corners.size(), 12u * 9);
    ASSERT_EQ(mesh.normals.size(), 8u);
    const float third = 1 / std::sqrt(3.0f), sixth = 1 / std::sqrt(6.0f);
    // Corners 1 and 7 meet both triangles of all three faces; corner 2 one
    // triangle of the bottom and front and both of the right; corner 5 both
    // of the top and one each of the front and left.
    expectVec(mesh.normals[0], -third, -third, -third);
    expectVec(mesh.normals[6], third, third, third);
    expectVec(mesh.normals[1], 2 * sixth, -sixth, -sixth);
    expectVec(mesh.normals[4], -sixth, -sixth, 2 * sixth);
    for (std::size_t i = 0; i < 8; ++i) {
        const Vec3& v = mesh.vertices[i];
        Vec3 out{v.x - 0.5f, v.y - 0.5f, v.z - 0.5f};
        EXPECT_GT(dot(mesh.normals[i], out), 0) << i;
        EXPECT_NEAR(length(mesh.normals[i]), 1, 1e-6) << i;
    }
}

TEST(ObjMesh, NormalsAndTextureCoordinatesFromTheFile)
{
    ObjMesh mesh = load(std::string(kTriangle) + "vn 0 0 2\nvn 0 0 0\nvt 0.5 0.25\nf 1/1/1 2/1/1 3/1/2\n");
    ASSERT_EQ(mesh.normals.size(), 2u);  // nothing computed
    expectVec(mesh.normals[0], 0, 0, 1);
    expectVec(mesh.normals[1], 0, 0, 0);  // no NaNs from a zero vector
    ASSERT_EQ(mesh.texCoords.size(), 1u);
    expectVec(mesh.texCoords[0], 0.5f, 0.25f, 0);
}

TEST(ObjMesh, BadIndicesAndFlatTrianglesGiveNoNormals)
{
    ObjMesh mesh = load(std::string(kTriangle) + "v 2 0 0\nf 0 -1 9\nf 1 2 4\nf 1 2 3\n");
    ASSERT_EQ(mesh.normals.size(), 4u);
    expectVec(mesh.normals[0], 0, 0, 1);  // only the last triangle counts
    expectVec(mesh.normals[3], 0, 0, 0);  // on a triangle without area
}

TEST(ObjMesh, ReadsWordByWord)
{
    struct Case {
        const char* what;
        const char* text;
        std::size_t vertices;
        std::size_t corners;
    } cases[] = {
        {"a number that cannot be read ends the file", "v 1 2 3\nv 4 x 6\nv 7 8 9\n", 1, 0},
        {"other words are skipped", "o thing\nv 1 2 3 1\ns off\nusemtl a\nv 4 5 6\n", 2, 0},
        {"comments end with their line", "# made with v 1 2 3\nv 1 2 3\n# f 1 1 1\n", 1, 0},
        {"CRLF lines", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n", 3, 9},
        {"empty file", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjMesh mesh = load(c.text);
        EXPECT_EQ(mesh.vertices.size(), c.vertices);
        EXPECT_EQ(mesh.corners.size(), c.corners);
    }
}

TEST(ObjMesh, UnopenableFileLeavesTheMeshEmpty)
{
    ObjMesh mesh = load(std::string(kTriangle) + "f 1 2 3\n");
    EXPECT_FALSE(mesh.loadObj(kFiles + "/no-such-file.obj"));
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_TRUE(mesh.normals.empty());
    EXPECT_TRUE(mesh.corners.empty());
}

}  // namespace
