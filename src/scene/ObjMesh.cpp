#include "scene/ObjMesh.h"

#include "data/SafeFile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

std::int32_t clampIndex(long long value)
{
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// One face corner "a", "a/b", "a/b/c" or "a//c" (1-based; an empty part is 0).
void appendCorner(const std::string& word, std::vector<std::int32_t>& corners)
{
    long long parts[3] = {0, 0, 0};
    std::size_t from = 0;
    for (int k = 0; k < 3 && from <= word.size(); ++k) {
        std::size_t slash = std::min(word.find('/', from), word.size());
        // Held above the int range's floor, so that "- 1" below cannot overflow.
        parts[k] = std::max<long long>(std::strtoll(word.substr(from, slash - from).c_str(), nullptr, 10), INT_MIN);
        from = slash + 1;
    }
    long long a = parts[0], b = parts[1], c = parts[2];
    corners.push_back(clampIndex(c > 0 ? c - 1 : a - 1));
    corners.push_back(clampIndex(b - 1));
    corners.push_back(clampIndex(a - 1));
}

bool readVec3(std::istream& in, int count, Vec3& v)
{
    float* parts[3] = {&v.x, &v.y, &v.z};
    for (int k = 0; k < count; ++k)
        if (!(in >> *parts[k]))
            return false;
    return true;
}

bool inRange(std::int32_t index, std::size_t size)
{
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

// Normalises v unless it is zero (which would make NaNs).
void normaliseNonZero(Vec3& v)
{
    if (length(v) > 0)
        normalise(v);
}

}  // namespace

bool ObjMesh::loadObj(const std::string& name)
{
    *this = ObjMesh();
    // Meshes of tens of millions of faces fit; a pipe or device never hangs the load.
    std::string text, why;
    if (!readRegularFile(name, std::uint64_t(4) << 30, text, why))
        return false;
    std::istringstream in(std::move(text));
    std::string word;
    while (in >> word) {
        Vec3 v;
        if (word == "v" || word == "vn") {
            if (!readVec3(in, 3, v))
                break;
            if (word == "vn")
                normaliseNonZero(v);
            (word == "v" ? vertices : normals).push_back(v);
        } else if (word == "vt") {
            if (!readVec3(in, 2, v))
                break;
            texCoords.push_back(v);
        } else if (word == "f") {
            std::string line;
            std::getline(in, line);
            std::istringstream cornerWords(line);
            while (cornerWords >> word)
                appendCorner(word, corners);
        } else if (word[0] == '#') {
            // A comment ends with its line, whatever words it holds.
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
    }
    if (normals.empty())
        computeVertexNormals();
    return true;
}

void ObjMesh::computeVertexNormals()
{
    normals.assign(vertices.size(), Vec3{});
    for (std::size_t t = 0; t + 9 <= corners.size(); t += 9) {
        std::int32_t i1 = corners[t + 2], i2 = corners[t + 5], i3 = corners[t + 8];
        std::size_t n = vertices.size();
        if (!inRange(i1, n) || !inRange(i2, n) || !inRange(i3, n))
            continue;
        const Vec3 &p1 = vertices[i1], &p2 = vertices[i2], &p3 = vertices[i3];
        Vec3 face = cross({p2.x - p1.x, p2.y - p1.y, p2.z - p1.z}, {p3.x - p1.x, p3.y - p1.y, p3.z - p1.z});
        // A triangle without area has no direction to give.
        if (length(face) == 0)
            continue;
        normalise(face);
        for (std::int32_t i : {i1, i2, i3}) {
            normals[i].x += face.x;
            normals[i].y += face.y;
            normals[i].z += face.z;
        }
    }
    for (Vec3& normal : normals)
        normaliseNonZero(normal);
}
