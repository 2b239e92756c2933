/*
 * Checks the cylinder, cone, cap, plate and line tessellation against closed formulas. Shapes are
 * emitted into a RetainedGeometry and split into primitives, whose vertices are then compared for
 * position, normal and texture coordinate. The expectFacing helpers check the winding separately,
 * since a triangle can face the wrong way while its stored normals are right. Inside-out shapes
 * must turn both, which the tests express as a side of 1 or -1.
 */
#include "Recorded.h"
#include "render/RenderSettings.h"
#include "render/Tessellation.h"

#include <numbers>

#include <gtest/gtest.h>

namespace {

constexpr double kPi = std::numbers::pi;

// Runs any callable that takes the sink. The result holds copies of the vertices, so it outlives
// the local geometry.
template <class Emit>
std::vector<RecordedPrimitive> record(Emit emit)
{
    RetainedGeometry g;
    emit(g);
    return primitives(g);
}

// Every triangle faces away from (side 1) or towards (-1) the z axis.
void expectFacingAxis(const std::vector<RecordedPrimitive>& prims, double side)
{
    // Only x and y enter the product, so the slope of a cone does not matter. The centroid is used
    // because a corner may lie on the axis, where the product would be zero. A list without
    // triangles passes unchecked, so callers test the counts themselves.
    for (const RecordedPrimitive& p : prims) {
        for (const Triangle& t : triangles(p)) {
            V3 n = faceNormal(t), c = centroid(t);
            EXPECT_GT(side * (n[0] * c[0] + n[1] * c[1]), 0);
        }
    }
}

// Every triangle faces away from (side 1) or towards (-1) the point.
void expectFacingPoint(const std::vector<RecordedPrimitive>& prims, double side, const V3& centre)
{
    // Measured from the given centre, which for a cap is the centre of its sphere and not the
    // origin.
    for (const RecordedPrimitive& p : prims)
        for (const Triangle& t : triangles(p))
            EXPECT_GT(side * dotV(faceNormal(t), sub(centroid(t), centre)), 0);
}

TEST(Cylinder, StripAroundTheAxisWithTextureInsideTheSeam)
{
    const int level = 2, slices = kQualitySlices[level];
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        auto prims = record([&](GeometrySink& s) { emitCylinder(s, 0.5, 2, level, inverted); });
        ASSERT_EQ(prims.size(), 1u);
        ASSERT_EQ(prims[0].type, Primitive::TriangleStrip);
        const auto& v = prims[0].vertices;
        // The ring ends where it began, with a pair of its own for the other end of the texture.
        // 16 slices therefore take 34 vertices.
        ASSERT_EQ(v.size(), 2u * (slices + 1));
        double side = inverted ? -1 : 1;
        for (int i = 0; i <= slices; ++i) {
            const RecordedVertex& first = v[2 * i];
            const RecordedVertex& second = v[2 * i + 1];
            // A cylinder of length 2 is centred on the origin and runs from z = -1 to 1. Inside
            // out, each pair starts at the upper end, which reverses the winding.
            EXPECT_EQ(first.p[2], inverted ? 1 : -1);
            EXPECT_EQ(second.p[2], inverted ? -1 : 1);
            EXPECT_FLOAT_EQ(first.t, inverted ? 0.75 : 0.25);
            EXPECT_NEAR(std::hypot(first.p[0], first.p[1]), 0.5, 1e-6);
            EXPECT_NEAR(first.n[0], side * first.p[0] / 0.5, 1e-6);
            EXPECT_NEAR(first.n[1], side * first.p[1] / 0.5, 1e-6);
            EXPECT_EQ(first.n[2], 0);
        }
        // Only the two ends of the strip are pulled in from 0 and 1. The next pair already has the
        // plain fraction, 1/16 = 0.0625 for 16 slices.
        double s0 = inverted ? 0.99 : 0.01, sEnd = inverted ? 0.01 : 0.99;
        EXPECT_FLOAT_EQ(v.front().s, s0);
        EXPECT_FLOAT_EQ(v.back().s, sEnd);
        EXPECT_FLOAT_EQ(v[2].s, inverted ? 1 - 1.0 / slices : 1.0 / slices);
        EXPECT_NEAR(v.front().p[0], v.back().p[0], 1e-6);  // the seam closes
        EXPECT_NEAR(v.front().p[1], v.back().p[1], 1e-6);
        expectFacingAxis(prims, side);
    }
}

// Unlike the cylinder with a radius, the line is not centred: it starts at the origin and ends at
// z = 3.
TEST(Cylinder, RadiusZeroIsALineAlongZ)
{
    auto prims = record([](GeometrySink& s) { emitCylinder(s, 0, 3, 1, false); });
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].type, Primitive::Lines);
    ASSERT_EQ(prims[0].vertices.size(), 2u);
    EXPECT_EQ(prims[0].vertices[0].p, (V3{0, 0, 0}));
    EXPECT_EQ(prims[0].vertices[1].p, (V3{0, 0, 3}));
}

TEST(Cone, RingsLieOnTheConeBetweenHeightsFromTheHalfAngle)
{
    const int level = 4, slices = kQualitySlices[level], stacks = kQualityStacks[level];
    // The apex is at the origin, so a ring of radius r lies at z = r / tan(halfAngle). For radii
    // 0.5 and 2 at 30 degrees that puts the first ring at 0.5 * sqrt(3) and the second 1.5 *
    // sqrt(3) above it.
    struct Case {
        double r1, r2, halfAngle;
        double z1, height;
    } cases[] = {
        {1, 2, kPi / 4, 1, 1},
        {0.5, 2, kPi / 6, 0.5 * std::sqrt(3.0), 1.5 * std::sqrt(3.0)},
        {0, 1, kPi / 3, 0, 1 / std::sqrt(3.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfAngle);
        auto prims = record([&](GeometrySink& s) { emitCone(s, c.r1, c.r2, c.halfAngle, level, false); });
        ASSERT_EQ(prims.size(), std::size_t(stacks));
        double tanA = std::tan(c.halfAngle);
        for (int k = 0; k < stacks; ++k) {
            const auto& v = prims[k].vertices;
            ASSERT_EQ(v.size(), 2u * (slices + 1));
            // Each strip spans one stack, with the lower ring at even indices and the upper ring
            // at odd ones.
            EXPECT_NEAR(v[0].p[2], c.z1 + k * c.height / stacks, 1e-5);
            EXPECT_NEAR(v[1].p[2], c.z1 + (k + 1) * c.height / stacks, 1e-5);
            // t falls with height: with 20 stacks the first strip goes from 1 to 0.95. s runs
            // backwards too, from 0.99 to 0.01.
            EXPECT_FLOAT_EQ(v[0].t, 1 - double(k) / stacks);
            EXPECT_FLOAT_EQ(v[1].t, 1 - double(k + 1) / stacks);
            EXPECT_FLOAT_EQ(v.front().s, 0.99);
            EXPECT_FLOAT_EQ(v.back().s, 0.01);
            for (const RecordedVertex& p : v) {
                EXPECT_NEAR(std::hypot(p.p[0], p.p[1]), p.p[2] * tanA, 1e-5);
                EXPECT_NEAR(lengthV(p.n), 1, 1e-6);
                // Perpendicular to the line from the apex through the vertex.
                if (lengthV(p.p) > 0) {
                    EXPECT_NEAR(dotV(p.n, p.p), 0, 1e-5);
                }
            }
        }
        expectFacingAxis(prims, 1);
    }
}

TEST(Cone, NothingWithoutHeight)
{
    // Equal radii leave no height, and a half angle of 0 has a tangent of 0 to divide by. Both
    // must end in an empty recording.
    struct Case {
        double r1, r2, halfAngle;
    } cases[] = {{1, 1, kPi / 4}, {1, 2, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        auto prims = record([&](GeometrySink& s) { emitCone(s, c.r1, c.r2, c.halfAngle, 2, false); });
        EXPECT_TRUE(prims.empty()) << c.r1 << " " << c.r2 << " " << c.halfAngle;
    }
}

TEST(Cone, InsideOutTurnsNormalsAndWinding)
{
    auto prims = record([](GeometrySink& s) { emitCone(s, 1, 2, kPi / 4, 1, true); });
    ASSERT_FALSE(prims.empty());
    const auto& v = prims[0].vertices;
    // The cone reaches from z = 1 to 2 in two stacks, so 1.5 is the top of the lower one.
    EXPECT_NEAR(v[0].p[2], 1.5, 1e-6);  // upper ring first
    EXPECT_GT(v[0].n[2], 0);            // towards the axis and the apex side
    // With z set to 0 the product compares horizontal directions only, and a negative value means
    // towards the axis.
    EXPECT_LT(dotV(v[0].n, {v[0].p[0], v[0].p[1], 0}), 0);
    expectFacingAxis(prims, -1);
}

TEST(Cap, RingsOnTheSphereThroughApexAndBaseCircle)
{
    const int level = 3, slices = kQualitySlices[level], stacks = kQualityStacks[level];
    struct Case {
        double a, h;
    } cases[] = {{1, 0.5}, {1, 1}, {1, 2}, {2, -0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.h);
        // Radius of the sphere through the apex at height h and a base circle of radius a. For a =
        // 1 and h = 0.5 it is 1.25, with the centre at z = -0.75. A negative h gives a negative R,
        // -4.25 for the last case, hence the std::abs below.
        double R = (c.a * c.a + c.h * c.h) / (2 * c.h);
        V3 centre{0, 0, c.h - R};
        auto prims = record([&](GeometrySink& s) { emitCap(s, c.a, c.h, level, false); });
        ASSERT_EQ(prims.size(), std::size_t(stacks));
        for (int k = 1; k <= stacks; ++k) {
            const auto& v = prims[k - 1].vertices;
            ASSERT_EQ(v.size(), 2u * (slices + 1));
            // The cap uses a quarter of the texture's height, from the apex to the base, with both
            // ends pulled in slightly to 0.001 and 0.249.
            EXPECT_FLOAT_EQ(v[0].t, k == 1 ? 0.001 : 0.25 * (k - 1) / stacks);
            EXPECT_FLOAT_EQ(v[1].t, k == stacks ? 0.249 : 0.25 * k / stacks);
            EXPECT_EQ(v[0].s, 0);
            EXPECT_EQ(v.back().s, 1);
            EXPECT_FLOAT_EQ(v[2].s, 1.0 / slices);
            for (const RecordedVertex& p : v) {
                V3 d = sub(p.p, centre);
                EXPECT_NEAR(lengthV(d), std::abs(R), 1e-5);
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(p.n[i], d[i] / std::abs(R), 1e-5);
            }
        }
        EXPECT_EQ(prims[0].vertices[0].p, (V3{0, 0, c.h}));  // apex
        // The base circle is the second ring of the last strip, so its vertices have the odd
        // indices. Their height must be exactly 0, not merely close.
        for (std::size_t j = 1; j < prims.back().vertices.size(); j += 2) {
            const RecordedVertex& base = prims.back().vertices[j];
            EXPECT_EQ(base.p[2], 0);
            EXPECT_NEAR(std::hypot(base.p[0], base.p[1]), c.a, 1e-6);
        }
    }
}

TEST(Cap, InsideOutSwapsRingsAndTurnsNormals)
{
    auto outside = record([](GeometrySink& s) { emitCap(s, 1, 0.5, 2, false); });
    auto inside = record([](GeometrySink& s) { emitCap(s, 1, 0.5, 2, true); });
    ASSERT_EQ(outside.size(), inside.size());
    // (1 + 0.25) / (2 * 0.5) for the cap emitted above.
    const double R = 1.25;
    expectFacingPoint(outside, 1, {0, 0, 0.5 - R});
    expectFacingPoint(inside, -1, {0, 0, 0.5 - R});
    // Strip 1 lies between two real circles, while strip 0 starts at the apex. Each inside pair
    // must hold the same two points as the outside pair, in the other order.
    const auto& o = outside[1].vertices;
    const auto& i = inside[1].vertices;
    EXPECT_EQ(i[0].p, o[1].p);
    EXPECT_EQ(i[1].p, o[0].p);
    EXPECT_NEAR(i[0].n[2], -o[1].n[2], 1e-6);
}

// With height 0 the sphere radius would be a division by zero, so the disc is a shape of its own.
TEST(Cap, FlatDiscIsAFanAboutTheCentre)
{
    const int level = 1, slices = kQualitySlices[level];
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        auto prims = record([&](GeometrySink& s) { emitCap(s, 2, 0, level, inverted); });
        ASSERT_EQ(prims.size(), 1u);
        EXPECT_EQ(prims[0].type, Primitive::TriangleFan);
        const auto& v = prims[0].vertices;
        // The centre, one vertex per slice and a last one that closes the rim: 10 vertices for 8
        // slices.
        ASSERT_EQ(v.size(), std::size_t(slices + 2));
        EXPECT_EQ(v[0].p, (V3{0, 0, 0}));
        EXPECT_EQ(v[0].s, 0.5);
        EXPECT_EQ(v[0].t, 0.5);
        double side = inverted ? -1 : 1;
        for (std::size_t j = 1; j < v.size(); ++j) {
            EXPECT_EQ(v[j].n, (V3{0, 0, side}));
            EXPECT_NEAR(std::hypot(v[j].p[0], v[j].p[1]), 2, 1e-6);
            // Positions from -2 to 2 map to 0 to 1. The mapping depends on position alone, so it
            // is the same for both sides.
            EXPECT_NEAR(v[j].s, v[j].p[0] / 4 + 0.5, 1e-6);
            EXPECT_NEAR(v[j].t, v[j].p[1] / 4 + 0.5, 1e-6);
        }
        // v[2] is one slice on from the start of the rim. The sign of its y shows which way round
        // the fan runs, and so which way it faces.
        EXPECT_NEAR(v[2].p[1], side * 2 * std::sin(2 * kPi / slices), 1e-6);
        for (const Triangle& t : triangles(prims[0]))
            EXPECT_GT(side * faceNormal(t)[2], 0);
    }
}

TEST(Plate, OneNormalThenFourCornersWithTexture)
{
    const double corners[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    RetainedGeometry g;
    emitPlate(g, corners);
    // The single normal applies to all four corners, because primitives() carries it from vertex
    // to vertex.
    EXPECT_EQ(callsOf(g, RetainedGeometry::Op::Normal).size(), 1u);
    auto prims = primitives(g);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].type, Primitive::TriangleStrip);
    const auto& v = prims[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // (P4 - P1) x (P2 - P1)
    EXPECT_EQ(v[0].n, (V3{0, 0, -1}));
    // The corners are given around the square but drawn as P1, P2, P4, P3. A strip needs this
    // zigzag; in the given order its two triangles would overlap.
    V3 order[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    double tex[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v[k].p, order[k]) << k;
        EXPECT_EQ(v[k].s, tex[k][0]) << k;
        EXPECT_EQ(v[k].t, tex[k][1]) << k;
    }
}

TEST(Line, TwoEndsEachWithTheUpNormal)
{
    const double p[3] = {1, 2, 3}, q[3] = {-1, 0, 4};
    RetainedGeometry g;
    emitLine(g, p, q);
    // The normal is recorded once for each end, unlike the plate's single one.
    EXPECT_EQ(callsOf(g, RetainedGeometry::Op::Normal).size(), 2u);
    auto prims = primitives(g);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].type, Primitive::Lines);
    ASSERT_EQ(prims[0].vertices.size(), 2u);
    EXPECT_EQ(prims[0].vertices[0].p, (V3{1, 2, 3}));
    EXPECT_EQ(prims[0].vertices[1].p, (V3{-1, 0, 4}));
    EXPECT_EQ(prims[0].vertices[1].n, (V3{0, 1, 0}));
}

}  // namespace
