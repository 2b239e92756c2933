/*
 * Builds the complete contents of a wall file in memory, then writes them in one call. writeWall()
 * picks the builder for the format; the text builders format coordinates through point(), and both
 * STL builders take their normals from normalOf(). Corners are not shared between triangles, so
 * the VTK and OBJ indices simply count up in threes.
 */
#include "WallWriter.h"

#include "NumberFormat.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

std::string number(double value)
{
    // The result of writeShortest() bounds the string, so the buffer needs no terminating zero.
    char text[32];
    return {text, writeShortest(text, value)};
}

std::string point(const Vec3d& p)
{
    return number(p.x) + " " + number(p.y) + " " + number(p.z);
}

Vec3d normalOf(const Triangle& t)
{
    // The corner order decides which way the normal points: (0,0,0), (1,0,0), (0,1,0) gives
    // (0,0,1).
    const Vec3d a = t[1] - t[0], b = t[2] - t[0];
    Vec3d n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A triangle without area has a zero cross product; it keeps a zero normal instead of dividing
    // by zero.
    return l > 0 ? n * (1 / l) : n;
}

std::string stlText(const std::vector<Triangle>& triangles)
{
    std::string s = "solid granulux-gen\n";
    for (const Triangle& t : triangles) {
        s += " facet normal " + point(normalOf(t)) + "\n  outer loop\n";
        for (const Vec3d& p : t)
            s += "   vertex " + point(p) + "\n";
        s += "  endloop\n endfacet\n";
    }
    return s + "endsolid granulux-gen\n";
}

void appendFloat(std::string& s, double value)
{
    const float f = static_cast<float>(value);
    std::uint32_t bits;
    // Copies the bit pattern, then shifts it out lowest byte first, which gives little-endian
    // floats on any host.
    std::memcpy(&bits, &f, 4);
    for (int k = 0; k < 4; ++k)
        s += static_cast<char>(bits >> (8 * k));
}

std::string stlBinary(const std::vector<Triangle>& triangles)
{
    std::string s = "granulux-gen wall";
    // Binary STL starts with a header of exactly 80 bytes, followed by the 32-bit triangle count.
    s.resize(80, ' ');
    const auto n = static_cast<std::uint32_t>(triangles.size());
    for (int k = 0; k < 4; ++k)
        s += static_cast<char>(n >> (8 * k));
    for (const Triangle& t : triangles) {
        const Vec3d normal = normalOf(t);
        for (const Vec3d& p : {normal, t[0], t[1], t[2]}) {
            appendFloat(s, p.x);
            appendFloat(s, p.y);
            appendFloat(s, p.z);
        }
        // The attribute field that ends each record, making it 12 floats * 4 + 2 = 50 bytes.
        s += std::string(2, '\0');
    }
    return s;
}

// Each triangle's corners as points of their own, as STL has them.
std::string vtk(const std::vector<Triangle>& triangles)
{
    const std::string n = std::to_string(triangles.size());
    std::string s = "# vtk DataFile Version 3.0\ngranulux-gen wall\nASCII\nDATASET POLYDATA\nPOINTS " +
        std::to_string(3 * triangles.size()) + " double\n";
    for (const Triangle& t : triangles)
        for (const Vec3d& p : t)
            s += point(p) + "\n";
    // The second number counts the integers that follow: a corner count and three indices for each
    // triangle, so two triangles give "POLYGONS 2 8".
    s += "POLYGONS " + n + " " + std::to_string(4 * triangles.size()) + "\n";
    for (std::size_t i = 0; i < triangles.size(); ++i)
        s += "3 " + std::to_string(3 * i) + " " + std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) + "\n";
    return s;
}

std::string obj(const std::vector<Triangle>& triangles)
{
    std::string s = "# granulux-gen wall\n";
    for (const Triangle& t : triangles)
        for (const Vec3d& p : t)
            s += "v " + point(p) + "\n";
    // OBJ counts vertices from 1, so the first face is "1 2 3" where VTK has "0 1 2".
    for (std::size_t i = 0; i < triangles.size(); ++i)
        s +=
            "f " + std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) + " " + std::to_string(3 * i + 3) + "\n";
    return s;
}

}  // namespace

const char* wallEnding(WallFormat format)
{
    switch (format) {
    case WallFormat::kVtk: return ".vtk";
    case WallFormat::kObj: return ".obj";
    default: return ".stl";
    }
}

bool writeWall(const std::string& path, WallFormat format, const std::vector<Triangle>& triangles, std::string& error)
{
    // A format without a case of its own becomes text STL, in step with the default ending in
    // wallEnding().
    const std::string bytes = format == WallFormat::kStlBinary ? stlBinary(triangles)
        : format == WallFormat::kVtk                           ? vtk(triangles)
        : format == WallFormat::kObj                           ? obj(triangles)
                                                               : stlText(triangles);
    // Binary mode keeps the newlines and the STL bytes as they were built.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes the buffer, so a full disk may show only here. The file is closed after a
    // short write too.
    if (file && std::fclose(file) != 0)
        written = false;
    if (!written)
        error = path + ": " + std::strerror(errno);
    return written;
}
