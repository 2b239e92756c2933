/*
 * Turns the bytes of an STL file, binary or text, into an indexed wall mesh. parseStl empties the
 * mesh, tells the two forms apart by size and opening word, and hands the bytes to the matching
 * parser; bytes that fit neither form end in an error that compares the stated and the held
 * triangle counts. Both parsers write three fresh points per triangle, so corners are not shared
 * between neighbours. After a failure the mesh may hold what was read up to that point, so callers
 * must go by the returned bool.
 */
#include "scene/WallMesh.h"

#include "data/Concat.h"
#include "data/TextScanner.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// A binary file is the header, a 4-byte triangle count, then one record per triangle: twelve
// 4-byte floats (the normal and three points) and 2 further bytes, 50 in all.
constexpr std::size_t kHeader = 80, kRecord = 50;

// Copies the bytes instead of casting the pointer, because 50-byte records leave the floats at
// addresses that need not be multiples of 4.
std::uint32_t littleEndian32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return v;
}

// Needs at least 84 bytes, which callers check first. The 32-bit count is widened so that
// multiplying it by 3 or by the record size cannot wrap.
std::uint64_t storedCount(std::string_view bytes)
{
    return littleEndian32(bytes.data() + kHeader);
}

bool finite(const Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Triangles keep their own three points, as the file gives them.
bool parseBinaryStl(std::string_view bytes, WallMesh& mesh, std::string& error)
{
    // parseStl comes here after isBinaryStl has matched this count to the size, so the resizes are
    // bounded by the file's length and each record lies inside the bytes.
    const std::uint64_t count = storedCount(bytes);
    mesh.points.resize(count * 3);
    mesh.triangles.resize(count * 3);
    const char* record = bytes.data() + kHeader + 4;
    for (std::uint64_t t = 0; t < count; ++t, record += kRecord) {
        for (int k = 0; k < 3; ++k) {
            Vec3& p = mesh.points[t * 3 + k];
            // Corners start at bytes 12, 24 and 36 of the record; the last ends at byte 48.
            const char* at = record + 12 + 12 * k;  // after the facet's normal
            p = {std::bit_cast<float>(littleEndian32(at)), std::bit_cast<float>(littleEndian32(at + 4)),
                 std::bit_cast<float>(littleEndian32(at + 8))};
            if (!finite(p)) {
                error = concat("triangle ", std::to_string(t + 1), " (byte ", std::to_string(record - bytes.data()),
                               ") has a point that is not a finite number");
                return false;
            }
            mesh.triangles[t * 3 + k] = static_cast<std::uint32_t>(t * 3 + k);
        }
    }
    return true;
}

// "facet normal ... outer loop vertex x y z (three times) endloop endfacet".
bool parseAsciiStl(std::string_view bytes, WallMesh& mesh, std::string& error)
{
    TextScanner text(bytes);
    text.restOfLine();  // "solid name"
    std::size_t inFacet = 0;
    bool open = false;
    while (!text.atEnd()) {
        std::string_view word = text.word();
        if (word == "facet") {
            if (open) {
                error = concat(text.place(), ": a facet begins before the one before it ends");
                return false;
            }
            open = true;
            inFacet = 0;
            text.skipLine();
        } else if (word == "vertex") {
            Vec3 p;
            if (!readWallPoint(text, p)) {
                error = concat(text.place(), ": a vertex is three finite numbers");
                return false;
            }
            // The counter moves on only inside an open facet, because || stops at the first true
            // side; a fourth vertex makes it 4 and is refused before it reaches the mesh.
            if (!open || ++inFacet > 3) {
                error = concat(text.place(),
                               (open ? ": a facet has more than three vertices" : ": a vertex outside a facet"));
                return false;
            }
            mesh.triangles.push_back(static_cast<std::uint32_t>(mesh.points.size()));
            mesh.points.push_back(p);
        } else if (word == "endfacet") {
            if (inFacet != 3) {
                error = concat(text.place(), ": a facet with ", std::to_string(inFacet), " vertices");
                return false;
            }
            open = false;
        } else if (word == "endsolid" || word == "solid") {
            text.skipLine();  // the name; several solids may follow each other
        }
    }
    if (open) {
        error = concat(text.place(), ": the file ends inside a facet");
        return false;
    }
    return true;
}

}  // namespace

bool isBinaryStl(std::string_view bytes)
{
    // The length test must come first, as storedCount reads bytes 80 to 83. Two triangles, for
    // example, need exactly 84 + 2 * 50 = 184 bytes.
    return bytes.size() >= kHeader + 4 && bytes.size() == kHeader + 4 + kRecord * storedCount(bytes);
}

// A binary file whose header begins "solid" (as some exporters write) is
// known by its size. A file that is not text and whose count disagrees with
// its size is a cut or damaged binary STL.
bool parseStl(std::string_view bytes, WallMesh& mesh, std::string& error)
{
    mesh = WallMesh();
    if (isBinaryStl(bytes))
        return parseBinaryStl(bytes, mesh, error);
    // A zero byte within this stretch rules out text, so a binary file that opens with "solid" but
    // has the wrong size gets the count message below instead of a text parse.
    std::string_view head = bytes.substr(0, 512);
    const std::size_t start = std::min(head.find_first_not_of(" \t\r\n"), head.size());
    if (head.find('\0') == std::string_view::npos && head.substr(start, 5) == "solid")
        return parseAsciiStl(bytes, mesh, error);
    if (bytes.size() < kHeader + 4) {
        error = concat("too short for a binary STL (", std::to_string(bytes.size()), " bytes)");
        return false;
    }
    // Whole records after the count, for the message: 200 bytes leave 116, which is 2 records and
    // 16 bytes more.
    const std::uint64_t records = (bytes.size() - kHeader - 4) / kRecord;
    error = concat("the binary STL says ", std::to_string(storedCount(bytes)), " triangles, but its ",
                   std::to_string(bytes.size()), " bytes hold ", std::to_string(records));
    if ((bytes.size() - kHeader - 4) % kRecord != 0)
        error += concat(" and ", std::to_string((bytes.size() - kHeader - 4) % kRecord), " bytes more");
    return false;
}
