#include "render/ElementTransform.h"
#include "Recorded.h"

#include <numbers>

#include <gtest/gtest.h>

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// Where the element's transform takes a vertex and a normal.
std::array<V3, 2> moved(const ShapeElement& e, V3 v, V3 n)
{
    RetainedGeometry g;
    TransformSink sink(g, elementTransform(e));
    sink.begin(Primitive::Points);
    sink.normal(float(n[0]), float(n[1]), float(n[2]));
    sink.vertex(float(v[0]), float(v[1]), float(v[2]));
    sink.end();
    RecordedVertex r = primitives(g).at(0).vertices.at(0);
    return {r.p, r.n};
}

void expectNear(const V3& a, const V3& b)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], 1e-6) << k;
}

TEST(ElementTransform, PositionThenQuaternionThenEulerAngles)
{
    const float r = std::sqrt(0.5f);
    struct Case {
        const char* what;
        float position[3];
        float orientation[4];
        float angles[3];
        V3 vertex, expected;
    } cases[] = {
        {"position only", {1, 2, 3}, {}, {}, {1, 0, 0}, {2, 2, 3}},
        {"quarter turn about z", {}, {r, 0, 0, r}, {}, {1, 0, 0}, {0, 1, 0}},
        {"unnormalised quaternion", {}, {2, 0, 0, 2}, {}, {1, 0, 0}, {0, 1, 0}},
        {"full turn, no axis", {}, {-1, 0, 0, 0}, {}, {1, 2, 3}, {1, 2, 3}},
        {"identity quaternion", {}, {1, 0, 0, 0}, {}, {1, 2, 3}, {1, 2, 3}},
        // The Euler turn acts first on the vertex: y -> z, then z stays under the turn about z.
        {"quaternion then x", {}, {r, 0, 0, r}, {kHalfPi, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // M = Rx Ry Rz: x -> y (z), y stays (y), y -> z (x); Rz Ry Rx would give -z.
        {"x then y then z", {}, {}, {kHalfPi, kHalfPi, kHalfPi}, {1, 0, 0}, {0, 0, 1}},
        {"y alone", {}, {}, {0, kHalfPi, 0}, {1, 0, 0}, {0, 0, -1}},
        {"everything", {5, 0, 0}, {r, 0, 0, r}, {0, 0, kHalfPi}, {1, 0, 0}, {4, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapeElement e;
        std::copy(c.position, c.position + 3, e.position);
        std::copy(c.orientation, c.orientation + 4, e.orientation);
        std::copy(c.angles, c.angles + 3, e.angles);
        auto [p, n] = moved(e, c.vertex, c.vertex);
        expectNear(p, c.expected);
        // Normals turn but do not move, and come out unit length.
        V3 offset{c.position[0], c.position[1], c.position[2]};
        V3 turned = sub(c.expected, offset);
        double len = lengthV(turned);
        expectNear(n, {turned[0] / len, turned[1] / len, turned[2] / len});
    }
}

TEST(ElementTransform, ZeroNormalStaysZero)
{
    ShapeElement e;
    e.angles[0] = 1;
    auto [p, n] = moved(e, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(n, (V3{0, 0, 0}));
}

}  // namespace
