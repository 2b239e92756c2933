/*
 * Checks the sphere geometry by recording it and taking the recording apart. The
 * SphereTessellation tests call tessellateSphere() through the sphere() helper and compare counts,
 * positions, normals, texture and winding with the formulas for a sphere. The SphereElement test
 * covers the step above, where emitSphere() chooses between a point, a reference to a shared unit
 * sphere and tessellation in place.
 */
#include "Recorded.h"
#include "render/Tessellation.h"

#include <algorithm>
#include <numbers>

#include <gtest/gtest.h>

namespace {

constexpr double kPi = std::numbers::pi;

RetainedGeometry sphere(const float centre[3], double r, int level)
{
    RetainedGeometry g;
    tessellateSphere(g, centre, r, level);
    return g;
}

TEST(SphereTessellation, OneStripOfEightTimesFourToTheLevelTriangles)
{
    const float origin[3] = {0, 0, 0};
    for (int level = 0; level <= 5; ++level) {
        SCOPED_TRACE(level);
        RetainedGeometry g = sphere(origin, 1, level);
        std::vector<RecordedPrimitive> prims = primitives(g);
        ASSERT_EQ(prims.size(), 1u);
        EXPECT_EQ(prims[0].type, Primitive::TriangleStrip);
        // triangles() leaves out those that repeat a vertex, so any used to join rows of the strip
        // do not count. Level 2 must give 8 * 4 * 4 = 128 real faces.
        std::size_t expected = 8;
        for (int k = 0; k < level; ++k)
            expected *= 4;
        EXPECT_EQ(triangles(prims[0]).size(), expected);
    }
}

TEST(SphereTessellation, VerticesNormalsAndTextureFollowTheDirection)
{
    const float centre[3] = {1, 2, 3};
    const double r = 0.5;
    std::vector<RecordedPrimitive> prims = primitives(sphere(centre, r, 2));
    for (const RecordedVertex& v : prims.at(0).vertices) {
        V3 d = sub(v.p, {1, 2, 3});
        EXPECT_NEAR(lengthV(d), r, 1e-6);
        EXPECT_NEAR(lengthV(v.n), 1, 1e-6);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(v.n[k], d[k] / r, 1e-6);
        const V3& n = v.n;
        // s follows the angle about z and t the angle down from +z. A normal of (1, 0, 0) gives s
        // = 0.5 and t = 0.5.
        EXPECT_NEAR(v.s, (std::atan2(n[1], n[0]) + kPi) / (2 * kPi), 1e-6);
        EXPECT_NEAR(v.t, std::atan2(std::hypot(n[0], n[1]), n[2]) / kPi, 1e-6);
    }
}

TEST(SphereTessellation, TextureNeverWrapsInsideATriangle)
{
    const float origin[3] = {0, 0, 0};
    for (const Triangle& t : allTriangles(sphere(origin, 1, 3))) {
        // A triangle across the seam would mix values near 0 and near 1, a spread close to 1. The
        // list form of minmax returns values, not references, so low and high stay valid after
        // this line.
        auto [low, high] = std::minmax({t[0].s, t[1].s, t[2].s});
        EXPECT_LT(high - low, 0.25);
    }
}

TEST(SphereTessellation, FacesOutwardAndInsideOutForANegativeRadius)
{
    const float centre[3] = {0, 0, 1};
    struct Case {
        double r;
        double side;  // sign of (face normal . outward direction)
    } cases[] = {{2, 1}, {-2, -1}};
    // Multiplying by side lets one comparison serve both radii. A radius of -2 still puts the
    // vertices at distance 2, but on the opposite side of the centre from their normals.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        std::vector<Triangle> tris = allTriangles(sphere(centre, c.r, 2));
        ASSERT_EQ(tris.size(), 128u);
        for (const Triangle& t : tris) {
            V3 outward = sub(t[0].p, {0, 0, 1});
            EXPECT_GT(c.side * dotV(faceNormal(t), outward), 0);
            // Normals stay the unmirrored direction: inward when inside out.
            EXPECT_GT(c.side * dotV(t[0].n, outward), 0);
        }
    }
}

TEST(SphereElement, PointUnitSphereOrDirectTessellation)
{
    const float at[3] = {0.5f, -1, 2};
    // r = 0: one point at the centre.
    RetainedGeometry point;
    emitSphere(point, at, 0, 1, false);
    std::vector<RecordedPrimitive> prims = primitives(point);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].type, Primitive::Points);
    ASSERT_EQ(prims[0].vertices.size(), 1u);
    EXPECT_EQ(prims[0].vertices[0].p, (V3{0.5, -1, 2}));

    // Levels 0..4: the shared unit sphere, moved and scaled.
    RetainedGeometry shared;
    emitSphere(shared, at, 3, 4, false);
    // The recording holds a single call and no vertices: the level is in value, the centre in v[0]
    // to v[2] and the radius in v[3].
    ASSERT_EQ(shared.calls().size(), 1u);
    const RetainedGeometry::Call& call = shared.calls()[0];
    EXPECT_EQ(call.op, RetainedGeometry::Op::UnitSphere);
    EXPECT_EQ(call.value, 4);
    EXPECT_EQ((std::array<float, 4>{call.v[0], call.v[1], call.v[2], call.v[3]}),
              (std::array<float, 4>{0.5f, -1, 2, 3}));

    // Finer than the unit spheres, or inside out: tessellated in place.
    struct Case {
        // The counts follow 8 * 4^level: 8192 for level 5, 32768 for level 6 and 32 for level 1.
        // The inverted case has a level that a unit sphere exists for, so it shows that inversion
        // alone rules out sharing.
        int level;
        bool inverted;
        std::size_t triangles;
        double side;
    } cases[] = {{5, false, 8192, 1}, {6, false, 32768, 1}, {1, true, 32, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        RetainedGeometry g;
        emitSphere(g, at, 3, c.level, c.inverted);
        EXPECT_TRUE(callsOf(g, RetainedGeometry::Op::UnitSphere).empty());
        std::vector<Triangle> tris = allTriangles(g);
        EXPECT_EQ(tris.size(), c.triangles);
        // The first triangle stands for the whole sphere here.
        V3 outward = sub(tris[0][0].p, {0.5, -1, 2});
        EXPECT_NEAR(lengthV(outward), 3, 1e-5);
        EXPECT_GT(c.side * dotV(faceNormal(tris[0]), outward), 0);
    }
}

}  // namespace
