/*
 * Checks how a type's shape elements become recorded drawing calls. Each test builds elements with
 * element() and hands them to list(), which runs emitTypeList into a fresh RetainedGeometry. The
 * recording is then read back in one of three ways: switches() for the culling and texturing
 * state, sides() for the direction of the normals, or the recorded calls and primitives
 * themselves. Nothing is drawn on a screen, so the order of elements and calls is what the
 * expectations compare.
 */
#include "render/TypeGeometry.h"
#include "Recorded.h"

#include <numbers>
#include <string>

#include <gtest/gtest.h>

namespace {

using Kind = ShapeElement::Kind;
using Op = RetainedGeometry::Op;

// Fills the parameters from the front in the order the shape reads them. The copy has no bound of
// its own, so the list must not be longer than e.params.
ShapeElement element(Kind kind, std::initializer_list<double> params = {})
{
    ShapeElement e;
    e.kind = kind;
    std::copy(params.begin(), params.end(), e.params);
    return e;
}

// Texture mode 2 is the default because it records no texturing switch, while 0 gives T0 and 1
// gives T1.
RetainedGeometry list(const std::vector<ShapeElement>& elements, int level, bool inverted, int textureMode = 2)
{
    RetainedGeometry g;
    emitTypeList(g, elements, loadElementFiles(elements, ""), level, inverted, textureMode);
    return g;
}

// The state switches of a list, e.g. "C1 T0 C0" (culling on, texturing off, culling off).
std::string switches(const RetainedGeometry& g)
{
    std::string s;
    for (const RetainedGeometry::Call& c : g.calls()) {
        if (c.op != Op::Culling && c.op != Op::Texturing)
            continue;
        if (!s.empty())
            s += ' ';
        s += c.op == Op::Culling ? 'C' : 'T';
        // Works for one-digit values, which is enough for switches that are 0 or 1.
        s += char('0' + c.value);
    }
    return s;
}

// +1 when the first normal of each primitive points away from the z axis, -1 towards it.
std::vector<int> sides(const RetainedGeometry& g)
{
    std::vector<int> out;
    for (const RecordedPrimitive& p : primitives(g)) {
        const RecordedVertex& v = p.vertices.at(0);
        // The sign of the dot product in the xy plane: normal (1, 0) at point (1, 0) gives 1, so
        // outward. A product of zero counts as -1, so the shape must not start on the z axis.
        out.push_back(v.n[0] * v.p[0] + v.n[1] * v.p[1] > 0 ? 1 : -1);
    }
    return out;
}

TEST(TypeList, FlipSurfaceTurnsOnlyTheElementsAfterIt)
{
    ShapeElement cylinder = element(Kind::Cylinder, {1, 2});
    ShapeElement flip = element(Kind::FlipSurface);
    std::vector<ShapeElement> elements = {cylinder, flip, cylinder, flip, cylinder};
    // A flip holds until the next flip, so the second one restores the first side. An inverted
    // type starts from the other side and gives the same pattern negated.
    EXPECT_EQ(sides(list(elements, 1, false)), (std::vector<int>{1, -1, 1}));
    EXPECT_EQ(sides(list(elements, 1, true)), (std::vector<int>{-1, 1, -1}));
}

TEST(TypeList, CullingAndTexturingSwitches)
{
    ShapeElement cylinder = element(Kind::Cylinder, {1, 2});
    ShapeElement flip = element(Kind::FlipSurface);
    ShapeElement plate = element(Kind::Plate, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    struct Case {
        const char* what;
        std::vector<ShapeElement> elements;
        bool inverted;
        int textureMode;
        // For the inverted plate, "C1 C0 C1 C0" is culling on for the type, off for the plate, on
        // again after it and off at the end. A flip before the plate cancels the inversion, so the
        // inner pair disappears.
        std::string expected;
    } cases[] = {
        {"plain", {cylinder}, false, 2, ""},
        {"texture off", {cylinder}, false, 0, "T0"},
        {"texture on", {cylinder}, false, 1, "T1"},
        {"inverted", {cylinder}, true, 1, "C1 T1 C0"},
        {"inverted plate shows both sides", {plate}, true, 2, "C1 C0 C1 C0"},
        {"plate flipped back to outside", {flip, plate}, true, 2, "C1 C0"},
        // Culling is the type's: flips never leave it on after the list.
        {"odd flips in an inverted type", {flip, cylinder}, true, 2, "C1 C0"},
        {"flipped plate in a plain type", {flip, plate, flip}, false, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(switches(list(c.elements, 2, c.inverted, c.textureMode)), c.expected);
    }
}

TEST(TypeList, SpheresMoveButDoNotTurn)
{
    ShapeElement sphere = element(Kind::Sphere, {0.5});
    // The angle and the orientation are set just to show that they leave no trace in the recorded
    // call.
    sphere.position[0] = 2;
    sphere.angles[2] = 1;
    sphere.orientation[0] = 0.5f;
    sphere.orientation[1] = 0.5f;
    RetainedGeometry g = list({sphere}, 1, false);
    auto calls = callsOf(g, Op::UnitSphere);
    ASSERT_EQ(calls.size(), 1u);
    // The four floats are the moved centre followed by the radius.
    EXPECT_EQ((std::array<float, 4>{calls[0].v[0], calls[0].v[1], calls[0].v[2], calls[0].v[3]}),
              (std::array<float, 4>{2, 0, 0, 0.5f}));
    EXPECT_EQ(calls[0].value, 1);

    // Inside out: tessellated about the same centre.
    RetainedGeometry inverted = list({sphere}, 1, true);
    std::vector<RecordedPrimitive> prims = primitives(inverted);
    for (const RecordedVertex& v : prims.at(0).vertices)
        EXPECT_NEAR(lengthV(sub(v.p, {2, 0, 0})), 0.5, 1e-6);
}

TEST(TypeList, OtherElementsGoThroughTheirTransform)
{
    // The end point (1, 0, 0) turns to (0, 1, 0) and then moves to (0, 4, 0). Moving before
    // turning would give (-3, 1, 0) instead, so the order is tested too.
    ShapeElement line = element(Kind::Line, {0, 0, 0, 1, 0, 0});
    line.position[1] = 3;
    line.angles[2] = std::numbers::pi_v<float> / 2;
    auto prims = primitives(list({line, element(Kind::Colour, {1, 0, 0})}, 0, false));
    ASSERT_EQ(prims.size(), 1u);  // the colour draws nothing
    const auto& v = prims[0].vertices;
    EXPECT_NEAR(v[1].p[0], 0, 1e-6);
    EXPECT_NEAR(v[1].p[1], 4, 1e-6);
    EXPECT_NEAR(v[1].n[0], -1, 1e-6);  // (0, 1, 0) turned a quarter about z
}

}  // namespace
