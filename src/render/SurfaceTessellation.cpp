#include "render/RenderSettings.h"
#include "render/Tessellation.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Texture s along a seam-closing ring: never exactly 0 or 1 at the seam.
double seamS(int j, int slices)
{
    return j == 0 ? 0.01 : j == slices ? 0.99 : double(j) / slices;
}

void put(GeometrySink& sink, double s, double t, double x, double y, double z)
{
    sink.texCoord(float(s), float(t));
    sink.vertex(float(x), float(y), float(z));
}

struct Ring {
    double radius, z, t;
};

void emitDisc(GeometrySink& sink, double a, int slices, bool inverted)
{
    sink.begin(Primitive::TriangleFan);
    sink.normal(0, 0, inverted ? -1.0f : 1.0f);
    put(sink, 0.5, 0.5, 0, 0, 0);
    for (int j = 0; j <= slices; ++j) {
        double phi = 2 * kPi * j / slices;
        if (inverted)
            phi = 2 * kPi - phi;
        put(sink, std::cos(phi) / 2 + 0.5, std::sin(phi) / 2 + 0.5, a * std::cos(phi), a * std::sin(phi), 0);
    }
    sink.end();
}

// One ring of a cap: radius, height, normal (radial and axial parts) and texture t.
struct CapRing {
    double radius, z, normalRadial, normalZ, t;
};

// Ring k of `stacks` of the cap with base radius a and height h: on the sphere
// through the apex (0, 0, h) and the base circle, at k/stacks of the polar
// angle from the apex to the base. side -1 turns the normal inward.
CapRing capRing(double a, double h, int k, int stacks, double side)
{
    double R = (a * a + h * h) / (2 * h);  // negative for a cap below the base plane
    double sign = h > 0 ? 1 : -1;
    // atan2 keeps a cap taller than a hemisphere past the equator, where a
    // plain atan would fold it back.
    double theta = k * std::atan2(a, sign * (R - h)) / stacks;
    CapRing ring{std::abs(R) * std::sin(theta), h - R + R * std::cos(theta), side * std::sin(theta),
                 side * sign * std::cos(theta), 0.25 * k / stacks};
    // Apex and base ring exactly in place, and texture t kept off the edges.
    if (k == 0)
        ring.z = h, ring.t = 0.001;
    if (k == stacks)
        ring.radius = a, ring.z = 0, ring.t = 0.249;
    return ring;
}

void putCapPoint(GeometrySink& sink, const CapRing& ring, double phi, double s)
{
    double c = std::cos(phi), si = std::sin(phi);
    sink.normal(float(ring.normalRadial * c), float(ring.normalRadial * si), float(ring.normalZ));
    put(sink, s, ring.t, ring.radius * c, ring.radius * si, ring.z);
}

}  // namespace

void emitCylinder(GeometrySink& sink, double r, double length, int level, bool inverted)
{
    if (r == 0) {
        sink.begin(Primitive::Lines);
        sink.vertex(0, 0, 0);
        sink.vertex(0, 0, float(length));
        sink.end();
        return;
    }
    int slices = kQualitySlices[level];
    double side = inverted ? -1 : 1;
    Ring rings[2] = {{r, -length / 2, 0.25}, {r, length / 2, 0.75}};
    sink.begin(Primitive::TriangleStrip);
    for (int i = 0; i <= slices; ++i) {
        double theta = -2 * kPi * i / slices;
        double c = std::cos(theta), s = std::sin(theta);
        sink.normal(float(side * c), float(side * s), 0);
        double texS = inverted ? 1 - seamS(i, slices) : seamS(i, slices);
        for (int k = 0; k < 2; ++k) {
            const Ring& ring = rings[inverted ? 1 - k : k];
            put(sink, texS, ring.t, ring.radius * c, ring.radius * s, ring.z);
        }
    }
    sink.end();
}

void emitCone(GeometrySink& sink, double r1, double r2, double halfAngle, int level, bool inverted)
{
    double tanA = std::tan(halfAngle);
    double height = (r2 - r1) / tanA;
    double z1 = r1 / tanA;
    // A half angle of 0 (or a cylinder's worth of cone) gives no finite surface.
    if (height == 0 || !std::isfinite(height) || !std::isfinite(z1))
        return;
    int slices = kQualitySlices[level], stacks = kQualityStacks[level];
    // Unit surface normal: radial part (cos, sin), axial part from the slope.
    double n = (inverted ? -1 : 1) / std::sqrt(1 + tanA * tanA);
    for (int k = 0; k < stacks; ++k) {
        Ring lower{r1 + k * (r2 - r1) / stacks, z1 + k * height / stacks, 1 - double(k) / stacks};
        Ring upper{r1 + (k + 1) * (r2 - r1) / stacks, z1 + (k + 1) * height / stacks, 1 - double(k + 1) / stacks};
        const Ring& first = inverted ? upper : lower;
        const Ring& second = inverted ? lower : upper;
        sink.begin(Primitive::TriangleStrip);
        for (int j = slices; j >= 0; --j) {
            double angle = 2 * kPi * j / slices;
            double c = std::cos(angle), s = std::sin(angle);
            sink.normal(float(n * c), float(n * s), float(-n * tanA));
            put(sink, seamS(j, slices), first.t, first.radius * c, first.radius * s, first.z);
            put(sink, seamS(j, slices), second.t, second.radius * c, second.radius * s, second.z);
        }
        sink.end();
    }
}

void emitPlate(GeometrySink& sink, const double corners[12])
{
    const double* p1 = corners;
    const double* p2 = corners + 3;
    const double* p3 = corners + 6;
    const double* p4 = corners + 9;
    double u[3] = {p4[0] - p1[0], p4[1] - p1[1], p4[2] - p1[2]};
    double v[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0)
        n[0] /= len, n[1] /= len, n[2] /= len;
    sink.begin(Primitive::TriangleStrip);
    sink.normal(float(n[0]), float(n[1]), float(n[2]));
    put(sink, 1, 1, p1[0], p1[1], p1[2]);
    put(sink, 0, 1, p2[0], p2[1], p2[2]);
    put(sink, 1, 0, p4[0], p4[1], p4[2]);
    put(sink, 0, 0, p3[0], p3[1], p3[2]);
    sink.end();
}

void emitCap(GeometrySink& sink, double a, double h, int level, bool inverted)
{
    int slices = kQualitySlices[level], stacks = kQualityStacks[level];
    if (h == 0) {
        emitDisc(sink, a, slices, inverted);
        return;
    }
    double side = inverted ? -1 : 1;
    for (int k = 1; k <= stacks; ++k) {
        CapRing inner = capRing(a, h, k - 1, stacks, side), outer = capRing(a, h, k, stacks, side);
        const CapRing& first = inverted ? outer : inner;
        const CapRing& second = inverted ? inner : outer;
        sink.begin(Primitive::TriangleStrip);
        for (int j = 0; j <= slices; ++j) {
            double phi = 2 * kPi * (j % slices) / slices;
            double s = j == slices ? 1.0 : double(j % slices) / slices;
            putCapPoint(sink, first, phi, s);
            putCapPoint(sink, second, phi, s);
        }
        sink.end();
    }
}

void emitLine(GeometrySink& sink, const double p[3], const double q[3])
{
    sink.begin(Primitive::Lines);
    sink.normal(0, 1, 0);
    sink.vertex(float(p[0]), float(p[1]), float(p[2]));
    sink.normal(0, 1, 0);
    sink.vertex(float(q[0]), float(q[1]), float(q[2]));
    sink.end();
}
