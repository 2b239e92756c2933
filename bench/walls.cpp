// Walls benchmark: a wall of 1,000,000 triangles (a finely cut cylinder
// round a cube of 100,000 phong-sprite particles) drawn with them at
// 1280x1024 on the headless surface, against the same picture without it;
// and the wall readers, each against reading the same bytes.

#include <GL/glew.h>

#include "Timing.h"
#include "data/ParticleSystem.h"
#include "data/RandomFrame.h"
#include "data/SafeFile.h"
#include "platform/headless/HeadlessSurface.h"
#include "render/GLListBackend.h"
#include "render/RenderSettings.h"
#include "render/SceneRenderer.h"
#include "render/SetAllToSpheres.h"
#include "render/ShapeLibrary.h"
#include "render/SphereShaders.h"
#include "scene/Walls.h"
#include "viewer/OrbitCamera.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

// 1000 sides times 500 gaps between rings times 2 triangles a quad. cylinderPoints makes one ring
// more than there are gaps, so 501,000 points.
constexpr int kSides = 1000, kRings = 500;  // 1,000,000 triangles

// Points on rings round the z axis, shared by the quads between them.
std::vector<Vec3> cylinderPoints()
{
    std::vector<Vec3> points;
    for (int r = 0; r <= kRings; ++r)
        for (int s = 0; s < kSides; ++s) {
            // The angle stops one step short of a full turn, since quad() joins the last side back
            // to side 0. Heights run from -0.6 at ring 0 through 0 at ring 250 to 0.6 at ring 500.
            const double a = 2 * std::numbers::pi * s / kSides;
            points.push_back({float(0.8 * std::cos(a)), float(0.8 * std::sin(a)), float(-0.6 + 1.2 * r / kRings)});
        }
    return points;
}

// The quad of side s between rings r and r + 1, as indices from 0.
std::array<int, 4> quad(int r, int s)
{
    // The remainder closes the ring: side 999 of ring 0 gives 999, 0, 1000, 1999. The corners go
    // round the quad in order, which lets writeFiles cut it along the first and third. r must stay
    // below kRings, as the ring above is used too.
    const int next = (s + 1) % kSides;
    return {r * kSides + s, r * kSides + next, (r + 1) * kSides + next, (r + 1) * kSides + s};
}

// Seven significant digits do not pin down every float, so points in the text files can differ in
// the last bits from those in the binary one.
std::string number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", v);
    return text;
}

// Builds the same wall in four formats in one walk over the quads, wholly in memory, and writes
// the files at the end. The binary STL takes raw copies of the count and the points, which is
// right only on a little-endian machine and while Vec3 begins with three packed floats. Its size
// is 80 + 4 + 50 * 1,000,000 = 50,000,084 bytes.
void writeFiles(const std::string& folder)
{
    const std::vector<Vec3> p = cylinderPoints();
    // The parentheses matter: braces would make a string of two characters instead of the 80-byte
    // header. A blank header also cannot be taken for the word "solid" that opens an ASCII file.
    std::string stl = "solid cylinder\n", binary(80, ' '), vtk, obj;
    const std::uint32_t triangles = 2 * kSides * kRings;
    binary.append(reinterpret_cast<const char*>(&triangles), 4);
    vtk = "# vtk DataFile Version 3.0\ncylinder\nASCII\nDATASET POLYDATA\nPOINTS " + std::to_string(p.size()) +
        " float\n";
    for (const Vec3& v : p) {
        const std::string line = number(v.x) + " " + number(v.y) + " " + number(v.z) + "\n";
        vtk += line;
        obj += "v " + line;
    }
    // The second number counts the integers that follow: five a quad, its corner count and four
    // indices, so 2,500,000.
    vtk += "POLYGONS " + std::to_string(kSides * kRings) + " " + std::to_string(5 * kSides * kRings) + "\n";
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSides; ++s) {
            const auto q = quad(r, s);
            vtk += "4 " + std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]) + " " +
                std::to_string(q[3]) + "\n";
            // OBJ counts points from 1 where VTK counts from 0, hence the added ones.
            obj += "f " + std::to_string(q[0] + 1) + " " + std::to_string(q[1] + 1) + " " + std::to_string(q[2] + 1) +
                " " + std::to_string(q[3] + 1) + "\n";
            for (const std::array<int, 3>& t : {std::array<int, 3>{q[0], q[1], q[2]}, {q[0], q[2], q[3]}}) {
                stl += "facet normal 0 0 0\nouter loop\n";
                // A zero normal of three floats. With 36 bytes of corners and the two attribute
                // bytes below, each triangle takes the 50 bytes the format asks for.
                binary.append(12, '\0');
                for (int k : t) {
                    stl += "vertex " + number(p[k].x) + " " + number(p[k].y) + " " + number(p[k].z) + "\n";
                    binary.append(reinterpret_cast<const char*>(&p[k]), 12);
                }
                stl += "endloop\nendfacet\n";
                binary.append(2, '\0');
            }
        }
    stl += "endsolid cylinder\n";
    // The pairs hold references, so these large strings are not copied. wall.obj comes last
    // because main takes its presence to mean that the whole set was written.
    for (const auto& [name, bytes] : {std::pair<const char*, const std::string&>{"wall-binary.stl", binary},
                                      {"wall-ascii.stl", stl},
                                      {"wall.vtk", vtk},
                                      {"wall.obj", obj}})
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

// Keeps the fastest round, the one least disturbed by other work on the machine. With no rounds
// the result stays at 1e30.
double bestMs(int rounds, const std::function<void()>& work)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const double start = nowMs();
        work();
        best = std::min(best, nowMs() - start);
    }
    return best;
}

// The floor runs first and also brings the file into the system's cache, so the parser is not
// charged for a cold disk. bytes keeps the last raw read, whose size serves for the rates printed.
void readerLines(const std::string& folder)
{
    std::printf("\nreaders, best of 3 (floor: the file's bytes read into memory)\n");
    for (const char* name : {"wall-binary.stl", "wall-ascii.stl", "wall.vtk", "wall.obj"}) {
        const std::string path = folder + "/" + name;
        std::string bytes, why, error;
        WallMesh mesh;
        // The cast comes before the shift because 8 << 30, a limit of 8 GiB, does not fit an int.
        const double floor = bestMs(3, [&] { readRegularFile(path, std::uint64_t(8) << 30, bytes, why); });
        const double read = bestMs(3, [&] { readWallMesh(path, mesh, error); });
        // Bytes / 1000 / milliseconds is megabytes per second: 50,000,084 bytes in 100 ms give
        // about 500.
        std::printf("%-16s %7.1f MB  floor %7.1f ms  read %8.1f ms  %6.1fx floor  %5.1f MB/s  (%zu triangles)\n", name,
                    bytes.size() / 1e6, floor, read, read / floor, bytes.size() / 1e3 / read, mesh.triangleCount());
    }
}

void pictureLines(HeadlessSurface& surface, const std::string& folder)
{
    GLListBackend lists(surface);
    ShapeLibrary library(&lists);
    DataLock lock;
    ParticleSystem system(lock);
    generateRandomFrame(system, 100000, false);
    setAllToSpheres(library, system, 0.004);
    chooseSphereShader(system, SphereShader::phong);
    OrbitCamera camera;
    camera.SetViewDefaults();
    camera.SetDistance(2.4);
    camera.minZ = 0.01;
    camera.maxZ = 10;
    // The cast avoids an integer division, which would turn 1280 / 1024 = 1.25 into 1.
    camera.aspect = double(surface.width()) / surface.height();
    SceneRenderer renderer(system);
    renderer.initGLState();
    system.setOption(kUseLighting, 1);
    system.setOption(kUseTextures, 0);
    Walls walls;
    std::string error;
    walls.open(folder + "/wall-binary.stl", error);
    renderer.walls = &walls;
    // Captures by reference, so a change to walls.style or to the series shows in the next call.
    auto draw = [&] { renderer.drawFrame(0, true, camera.PrepareView()); };
    frameCacheValid = false;
    draw();  // the particles' batches and the wall's buffer
    // Times a change of file once: a fresh WallSeries drops the loaded wall, so opening reads the
    // file again. glFinish waits until the drawing is done; without it the clock could stop while
    // work is still queued.
    const double builtMs = bestMs(1, [&] {
        walls.series[0] = WallSeries();
        walls.series[0].open(folder + "/wall-binary.stl", error);
        draw();
        glFinish();
    });
    double bare = 1e30, opaque = 1e30, translucent = 1e30;
    // The three cases take turns within each round, so a drift in machine speed falls on all of
    // them. Hiding the wall leaves it loaded, and the floor then differs only by the drawing of
    // the wall.
    for (int round = 0; round < 4; ++round) {
        walls.style.hidden = true;
        bare = std::min(bare, timePictures(surface, 1, 3, draw));
        walls.style.hidden = false;
        walls.style.opacity = 1;
        opaque = std::min(opaque, timePictures(surface, 1, 3, draw));
        walls.style.opacity = 0.35f;
        translucent = std::min(translucent, timePictures(surface, 1, 3, draw));
    }
    std::printf("\n100,000 phong sprite particles at %dx%d with a wall of 1,000,000 triangles, best of 4 rounds\n",
                surface.width(), surface.height());
    std::printf("%-40s %8.1f ms\n", "no wall (the floor)", bare);
    std::printf("%-40s %8.1f ms %5.2fx floor\n", "opaque wall", opaque, opaque / bare);
    std::printf("%-40s %8.1f ms %5.2fx floor\n", "translucent wall", translucent, translucent / bare);
    std::printf("%-40s %8.1f ms (read, buffer built, drawn once)\n", "a frame that moves to another file", builtMs);
    // Worked out from the layout, not measured: 3 corners of 6 floats are 72 bytes, or 72 MB for
    // this wall.
    std::printf("%-40s %8zu bytes per triangle held for drawing\n", "buffer", std::size_t(3 * 6 * sizeof(float)));
}

}  // namespace

// The wall files are written once and reused by later runs, so a change to kSides, kRings or
// writeFiles shows only after the folder is deleted. The readers run before the surface is created
// and report even where none can be had.
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--cpu")
            benchCpuClock() = true;
    const std::string folder = (std::filesystem::temp_directory_path() / "granulux-bench-walls").string();
    std::filesystem::create_directories(folder);
    if (!std::filesystem::exists(folder + "/wall.obj"))
        writeFiles(folder);
    readerLines(folder);
    std::string error;
    auto surface = HeadlessSurface::create(1280, 1024, 0, error);
    if (!surface)
        return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    pictureLines(*surface, folder);
    return 0;
}
