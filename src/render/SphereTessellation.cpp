#include "render/Tessellation.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
// Keeps every face strictly inside one quadrant, so that texture
// coordinates never wrap inside a triangle.
constexpr double kInset = 1e-6;

struct Dir {
    double x, y, z;
};

Dir fromAngles(double polar, double azimuth)
{
    return {std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar)};
}

Dir midpoint(const Dir& a, const Dir& b)
{
    Dir m{a.x + b.x, a.y + b.y, a.z + b.z};
    double len = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
    return {m.x / len, m.y / len, m.z / len};
}

// One octahedron face after some splits: row i (counted from the first
// corner) holds i + 1 points, from the second corner's side to the third's.
using Rows = std::vector<std::vector<Dir>>;

// Splits every triangle of the face into four at its edge midpoints.
Rows subdivide(const Rows& rows)
{
    std::size_t n = rows.size() - 1;
    Rows out(2 * n + 1);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].resize(i + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= i; ++j) {
            out[2 * i][2 * j] = rows[i][j];
            if (j < i)
                out[2 * i][2 * j + 1] = midpoint(rows[i][j], rows[i][j + 1]);
            if (i < n) {
                out[2 * i + 1][2 * j] = midpoint(rows[i][j], rows[i + 1][j]);
                out[2 * i + 1][2 * j + 1] = midpoint(rows[i][j], rows[i + 1][j + 1]);
            }
        }
    }
    return out;
}

// The eight faces, each listed clockwise as seen from outside.
std::vector<Rows> octahedron()
{
    std::vector<Rows> faces;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        double d = quadrant * kPi / 2;
        Dir apex = fromAngles(kInset, d + kPi / 4);
        Dir bottom = fromAngles(kPi - kInset, d + kPi / 4);
        Dir early = fromAngles(kPi / 2 - kInset, d + kInset);
        Dir late = fromAngles(kPi / 2 - kInset, d + kPi / 2 - kInset);
        faces.push_back({{apex}, {late, early}});
        faces.push_back({{bottom}, {early, late}});
    }
    return faces;
}

// Writes strip vertices, joining runs by repeating the last vertex of one and
// the first of the next; one more repeat keeps every run starting at an even
// position, so all runs keep the same winding.
class StripWriter {
public:
    StripWriter(GeometrySink& sink, const float centre[3], double r) : sink_(sink), centre_(centre), r_(r) {}

    void startRun(const Dir& first)
    {
        if (count_ == 0)
            return;
        put(last_);
        put(first);
        if (count_ % 2 == 1)
            put(first);
    }

    void put(const Dir& d)
    {
        sink_.normal(float(d.x), float(d.y), float(d.z));
        double s = (std::atan2(d.y, d.x) + kPi) / (2 * kPi);
        double t = std::atan2(std::sqrt(d.x * d.x + d.y * d.y), d.z) / kPi;
        sink_.texCoord(float(s), float(t));
        sink_.vertex(float(centre_[0] + r_ * d.x), float(centre_[1] + r_ * d.y), float(centre_[2] + r_ * d.z));
        last_ = d;
        ++count_;
    }

private:
    GeometrySink& sink_;
    const float* centre_;
    double r_;
    long count_ = 0;
    Dir last_{};
};

// Row i to row i + 1 as one run: lower, upper, lower, ... so that each
// triangle of the clockwise face comes out counter-clockwise.
void writeRow(StripWriter& strip, const Rows& rows, std::size_t i)
{
    strip.startRun(rows[i + 1][0]);
    for (std::size_t j = 0; j <= i; ++j) {
        strip.put(rows[i + 1][j]);
        strip.put(rows[i][j]);
    }
    strip.put(rows[i + 1][i + 1]);
}

}  // namespace

void tessellateSphere(GeometrySink& sink, const float centre[3], double r, int level)
{
    StripWriter strip(sink, centre, r);
    sink.begin(Primitive::TriangleStrip);
    for (Rows face : octahedron()) {
        for (int k = 0; k < level; ++k)
            face = subdivide(face);
        for (std::size_t i = 0; i + 1 < face.size(); ++i)
            writeRow(strip, face, i);
    }
    sink.end();
}

void emitSphere(GeometrySink& sink, const float centre[3], double r, int level, bool inverted)
{
    if (r == 0) {
        sink.begin(Primitive::Points);
        sink.vertex(centre[0], centre[1], centre[2]);
        sink.end();
    } else if (inverted || level > 4) {
        tessellateSphere(sink, centre, inverted ? -r : r, level);
    } else {
        sink.unitSphere(level, centre[0], centre[1], centre[2], float(r));
    }
}
