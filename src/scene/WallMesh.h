#pragma once

#include "data/Vec3.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A wall of the simulation as triangles: a drum's shell, a hopper, a chute,
// as the simulation or a CAD program wrote it. Every index is in range and
// every point finite once a reader has made it.
struct WallMesh {
    std::vector<Vec3> points;
    // Three indices into points per triangle.
    std::vector<std::uint32_t> triangles;

    std::size_t triangleCount() const { return triangles.size() / 3; }
};

// Reads a wall from an STL file (ASCII or binary), a legacy VTK file
// (POLYDATA or UNSTRUCTURED_GRID) or an OBJ file, known by its content.
// False with a message that names the file and the place.
bool readWallMesh(const std::string& path, WallMesh& mesh, std::string& error);

// The readers, on the file's bytes; their messages name the place only.
bool parseStl(std::string_view bytes, WallMesh& mesh, std::string& error);
bool parseVtkMesh(std::string_view bytes, WallMesh& mesh, std::string& error);
bool parseObjWall(std::string_view bytes, WallMesh& mesh, std::string& error);

// The point in single precision; false when it is not finite there (NaN,
// infinite, or beyond the range of a float).
bool wallPoint(double x, double y, double z, Vec3& out);
// The next three words of the scanner as such a point.
class TextScanner;
bool readWallPoint(TextScanner& text, Vec3& out);

// Whether the bytes are a binary STL: an 80-byte header, a count, and 50
// bytes for each triangle counted, to the byte.
bool isBinaryStl(std::string_view bytes);
