#pragma once

#include "data/Vec3.h"

#include <cstdint>
#include <string>
#include <vector>

// A triangle mesh read from a Wavefront OBJ file.
struct ObjMesh {
    std::vector<Vec3> vertices;
    // Unit normals from "vn" lines, or one computed normal per vertex.
    std::vector<Vec3> normals;
    // (u, v, 0) from "vt" lines.
    std::vector<Vec3> texCoords;
    // Three per face corner: normal, texture-coordinate and vertex index,
    // 0-based, -1 when absent (a missing normal index is the vertex index).
    // Indices are kept as the file gives them, in range or not; three
    // consecutive corners make a triangle.
    std::vector<std::int32_t> corners;

    // False when the file cannot be opened (the mesh is then empty).
    bool loadObj(const std::string& name);
    // One normal per vertex: the normalised sum of the face normals of the
    // triangles that use it.
    void computeVertexNormals();
};
