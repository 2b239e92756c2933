/*
 * Replays the calls stored in a RetainedGeometry as immediate-mode GL would, so that tests can
 * examine a shape without a graphics context. primitives() gathers the calls into vertex lists,
 * triangles() cuts one such list into corner triples, and allTriangles() chains the two over a
 * whole recording. The vector helpers then give tests the face normals, centroids and lengths they
 * compare.
 */
#pragma once

#include "render/RetainedGeometry.h"

#include <array>
#include <cmath>
#include <vector>

// Recorded geometry taken apart into primitives and triangles, with the
// current normal and texture coordinate of every vertex.

using V3 = std::array<double, 3>;

struct RecordedVertex {
    V3 p;
    V3 n;
    double s, t;
};

struct RecordedPrimitive {
    Primitive type;
    std::vector<RecordedVertex> vertices;
};

using Triangle = std::array<RecordedVertex, 3>;

inline std::vector<RecordedPrimitive> primitives(const RetainedGeometry& g)
{
    std::vector<RecordedPrimitive> out;
    // Declared outside the loop because normal and texture coordinate stay in force until
    // replaced, even across a Begin. Before the first Normal or TexCoord call a vertex gets zeros.
    RecordedVertex current{};
    for (const RetainedGeometry::Call& c : g.calls()) {
        using Op = RetainedGeometry::Op;
        if (c.op == Op::Begin)
            out.push_back({static_cast<Primitive>(c.value), {}});
        else if (c.op == Op::Normal)
            current.n = {c.v[0], c.v[1], c.v[2]};
        else if (c.op == Op::TexCoord)
            current.s = c.v[0], current.t = c.v[1];
        else if (c.op == Op::Vertex && !out.empty()) {
            // A vertex before the first Begin has no primitive to join and is dropped.
            current.p = {c.v[0], c.v[1], c.v[2]};
            out.back().vertices.push_back(current);
        }
    }
    return out;
}

inline V3 sub(const V3& a, const V3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

inline V3 crossV(const V3& a, const V3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

inline double dotV(const V3& a, const V3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline double lengthV(const V3& a)
{
    return std::sqrt(dotV(a, a));
}

// Counter-clockwise face normal (not normalised).
inline V3 faceNormal(const Triangle& t)
{
    return crossV(sub(t[1].p, t[0].p), sub(t[2].p, t[0].p));
}

inline V3 centroid(const Triangle& t)
{
    V3 c;
    for (int k = 0; k < 3; ++k)
        c[k] = (t[0].p[k] + t[1].p[k] + t[2].p[k]) / 3;
    return c;
}

// The triangles as GL draws them (odd strip triangles turned round), leaving
// out those that repeat a vertex.
inline std::vector<Triangle> triangles(const RecordedPrimitive& prim)
{
    std::vector<Triangle> out;
    const auto& v = prim.vertices;
    auto add = [&](const RecordedVertex& a, const RecordedVertex& b, const RecordedVertex& c) {
        // Positions are compared exactly, so a very thin triangle stays and only true repeats go.
        if (a.p != b.p && b.p != c.p && a.p != c.p)
            out.push_back({a, b, c});
    };
    if (prim.type == Primitive::Triangles) {
        // Adding on the left keeps the unsigned arithmetic from wrapping on short lists, which
        // size() - 3 would do.
        for (std::size_t i = 0; i + 3 <= v.size(); i += 3)
            add(v[i], v[i + 1], v[i + 2]);
    } else if (prim.type == Primitive::TriangleStrip) {
        for (std::size_t i = 0; i + 3 <= v.size(); ++i) {
            // Triangle 1 of a strip is added as vertices 2, 1, 3, which gives it the same winding
            // as triangle 0.
            if (i % 2 == 0)
                add(v[i], v[i + 1], v[i + 2]);
            else
                add(v[i + 1], v[i], v[i + 2]);
        }
    } else if (prim.type == Primitive::TriangleFan) {
        for (std::size_t i = 1; i + 2 <= v.size(); ++i)
            add(v[0], v[i], v[i + 1]);
    }
    // Points and lines match no branch and give an empty list.
    return out;
}

inline std::vector<Triangle> allTriangles(const RetainedGeometry& g)
{
    std::vector<Triangle> out;
    for (const RecordedPrimitive& p : primitives(g)) {
        std::vector<Triangle> t = triangles(p);
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

// The calls of one kind, in order.
inline std::vector<RetainedGeometry::Call> callsOf(const RetainedGeometry& g, RetainedGeometry::Op op)
{
    std::vector<RetainedGeometry::Call> out;
    for (const RetainedGeometry::Call& c : g.calls())
        if (c.op == op)
            out.push_back(c);
    return out;
}
