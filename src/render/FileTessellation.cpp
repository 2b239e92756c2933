/*
 * Feeds triangles to a geometry sink from two sources: a plain text list of numbers, parsed once
 * into a flat vector, and an indexed mesh. Both emitters send a vertex's normal before the vertex
 * itself, and send nothing, not even begin and end, when there is no triangle data.
 */
#include "data/SafeFile.h"
#include "render/Tessellation.h"
#include "scene/ObjMesh.h"

#include <fstream>
#include <sstream>

namespace {

bool inRange(std::int32_t index, std::size_t size)
{
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

bool hasVertices(const ObjMesh& mesh, const std::int32_t* triangle)
{
    for (int k = 0; k < 3; ++k)
        if (!inRange(triangle[3 * k + 2], mesh.vertices.size()))
            return false;
    return true;
}

}  // namespace

std::vector<float> readTriangleFile(const std::string& name)
{
    // Six floats make one vertex, position first and then normal. Parsing stops at the first token
    // that is not a number, and an unfinished group is dropped: 13 numbers give two vertices.
    std::vector<float> groups;
    std::string text, why;
    readRegularFile(name, std::uint64_t(1) << 30, text, why);
    std::istringstream in(std::move(text));
    float group[6];
    while (in >> group[0] >> group[1] >> group[2] >> group[3] >> group[4] >> group[5])
        groups.insert(groups.end(), group, group + 6);
    return groups;
}

void emitTriangleFile(GeometrySink& sink, const std::vector<float>& groups)
{
    if (groups.empty())
        return;
    sink.begin(Primitive::Triangles);
    sink.texCoord(0, 0);
    for (std::size_t i = 0; i + 6 <= groups.size(); i += 6) {
        sink.normal(groups[i + 3], groups[i + 4], groups[i + 5]);
        sink.vertex(groups[i], groups[i + 1], groups[i + 2]);
    }
    sink.end();
}

void emitObjMesh(GeometrySink& sink, const ObjMesh& mesh, double scale)
{
    if (mesh.corners.size() < 9)
        return;
    sink.begin(Primitive::Triangles);
    // Whole triangles only: dropping a single corner would shift every
    // later triangle by one corner.
    for (std::size_t t = 0; t + 9 <= mesh.corners.size(); t += 9) {
        // Nine indices make a triangle: normal, texture coordinate and vertex for each of three
        // corners, counted from zero. With 20 indices two triangles are read and the last two
        // indices ignored.
        const std::int32_t* triangle = mesh.corners.data() + t;
        if (!hasVertices(mesh, triangle))
            continue;
        for (int k = 0; k < 3; ++k) {
            std::int32_t n = triangle[3 * k], tex = triangle[3 * k + 1], v = triangle[3 * k + 2];
            // A missing normal or texture coordinate does not cost the triangle; the sink just
            // gets no new value for that corner.
            if (inRange(n, mesh.normals.size()))
                sink.normal(mesh.normals[n].x, mesh.normals[n].y, mesh.normals[n].z);
            if (inRange(tex, mesh.texCoords.size()))
                sink.texCoord(mesh.texCoords[tex].x, mesh.texCoords[tex].y);
            const Vec3& p = mesh.vertices[v];
            sink.vertex(float(p.x * scale), float(p.y * scale), float(p.z * scale));
        }
    }
    sink.end();
}
