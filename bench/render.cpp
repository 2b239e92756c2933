// Render benchmark: 100,000 and 1,000,000 particles at 1280x1024 on the
// headless surface, drawn as display-list instances at three qualities and
// as sprites in every sphere shader mode, each against a floor drawn in the
// same run: the same particles as plain points from one glDrawArrays.

#include <GL/glew.h>

#include "Timing.h"
#include "data/ParticleSystem.h"
#include "data/RandomFrame.h"
#include "platform/headless/HeadlessSurface.h"
#include "render/FrameBatches.h"
#include "render/GLListBackend.h"
#include "render/MarkerCrossLists.h"
#include "render/RenderSettings.h"
#include "render/SceneRenderer.h"
#include "render/SetAllToSpheres.h"
#include "render/ShapeLibrary.h"
#include "render/SphereShaders.h"
#include "render/gl/GLObjects.h"
#include "viewer/OrbitCamera.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

// The CPU side of a rebuild: flags and batches for every particle.
double timeBatchRebuild(ParticleSystem& system)
{
    FrameBatches batches;
    double best = 1e30;
    for (int r = 0; r < 5; ++r) {
        auto start = std::chrono::steady_clock::now();
        system.classifyParticles(0);
        batches.rebuild(system, 0, geometryQuality);
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The floor: the particles' positions as points from one buffer object.
class PointFloor {
public:
    explicit PointFloor(const ParticleSystem& system)
    {
        std::vector<Vec3> points;
        for (int i = 0; i < system.particleCount(); ++i)
            points.push_back(system.record(i).position(0));
        count_ = static_cast<GLsizei>(points.size());
        glBindBuffer(GL_ARRAY_BUFFER, buffer_.get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(Vec3)), points.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    void draw() const
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_POINT_SMOOTH);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_.get());
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glDrawArrays(GL_POINTS, 0, count_);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glPopAttrib();
    }

private:
    Buffer buffer_ = makeBuffer();
    GLsizei count_ = 0;
};

struct Picture {
    HeadlessSurface& surface;
    SceneRenderer& renderer;
    OrbitCamera& camera;
    std::function<void()> drawFloor;
    // The least floor seen so far: other work on the machine only ever
    // makes a picture slower.
    mutable double floorMs = 1e30;

    double floor() const
    {
        floorMs = std::min(floorMs, timePictures(surface, 1, 3, drawFloor));
        return floorMs;
    }

    void draw() const { renderer.drawFrame(0, true, camera.PrepareView()); }
    // A redraw of the same frame: what playback paused, orbiting and the
    // idle loop cost.
    double cached(int rounds, int pictures) const
    {
        return timePictures(surface, rounds, pictures, [this] { draw(); });
    }
    // A frame change: the batches rebuilt and the points uploaded again.
    double rebuilt(int rounds, int pictures) const
    {
        return timePictures(surface, rounds, pictures, [this] {
            frameCacheValid = false;
            draw();
        });
    }
};

void instanceLines(const Picture& picture, ParticleSystem& system)
{
    std::printf("%-44s %9.1f ms\n", "what the cache saves: one batch rebuild", timeBatchRebuild(system));
    for (int quality : {0, 2, 4}) {
        geometryQuality = quality;
        // Pictures at the higher qualities take seconds on a software renderer.
        int rounds = quality == 0 ? 3 : 1, pictures = quality == 0 ? 5 : quality == 2 ? 2 : 1;
        double cached = picture.cached(rounds, pictures), rebuilt = picture.rebuilt(rounds, pictures);
        std::printf("quality %d: instances, cached redraw %9.1f ms  %6.1fx floor;  rebuilt %9.1f ms  %6.1fx floor\n",
                    quality, cached, cached / picture.floorMs, rebuilt, rebuilt / picture.floorMs);
    }
    geometryQuality = 2;
}

// Each mode's rounds take turns with the floor's, best of each.
void spriteLine(const Picture& picture, const std::string& mode)
{
    frameCacheValid = false;
    picture.draw();  // builds the programs and uploads the points
    double cached = 1e30, rebuilt = 1e30;
    for (int round = 0; round < 4; ++round) {
        picture.floor();
        cached = std::min(cached, picture.cached(1, 3));
        rebuilt = std::min(rebuilt, picture.rebuilt(1, 2));
    }
    std::printf("%-40s %8.1f ms %5.2fx floor;  frame change %8.1f ms %5.2fx floor\n", (mode + ":").c_str(), cached,
                cached / picture.floorMs, rebuilt, rebuilt / picture.floorMs);
}

void setTransparent(ParticleSystem& system, bool on)
{
    for (int i = 0; i < system.particleCount(); ++i)
        system.record(i).allowTransparency = on;
    system.transparencyAlpha = 0.5;
    system.setOption(kTransparency, on);
    system.setOption(kZSorted, on);
}

void spriteLines(const Picture& picture, ParticleSystem& system, bool everyEntry)
{
    system.setOption(kUsePoints, 1);
    spriteLine(picture, "sprite points (points mode, smoothed)");
    system.setOption(kUsePoints, 0);
    for (int i = 0; i < static_cast<int>(SphereShader::motionBlur); ++i) {
        const auto entry = static_cast<SphereShader>(i);
        if (!everyEntry && entry != SphereShader::phong)
            continue;
        chooseSphereShader(system, entry);
        spriteLine(picture, std::string(sphereShaderName(entry)) + " sprite spheres");
    }
    chooseSphereShader(system, SphereShader::phong);
    setTransparent(system, true);
    spriteLine(picture, "phong sprite spheres, z-sorted transparent");
    if (everyEntry) {
        chooseSphereShader(system, SphereShader::motionBlur);
        spriteLine(picture, "motion blur sprite spheres (z-sorted)");
    }
    setTransparent(system, false);
    system.setOption(kSphereShader, 0);
}

// One run of `particles` particles: the floor, then the instance lines
// (small runs only: a million at quality 4 takes minutes), then sprites.
void benchRun(HeadlessSurface& surface, ShapeLibrary& library, int particles, bool instances)
{
    const int width = surface.width(), height = surface.height();
    DataLock lock;
    ParticleSystem system(lock);
    generateRandomFrame(system, particles, false);
    // 4 to 8 pixels across in the middle of the cube, at this camera.
    setAllToSpheres(library, system, 0.004);
    OrbitCamera camera;
    camera.SetViewDefaults();
    camera.SetDistance(1.6);
    camera.minZ = 0.01;
    camera.maxZ = 10;
    camera.aspect = static_cast<double>(width) / height;
    SceneRenderer renderer(system);
    renderer.initGLState();
    // As the window's start-up leaves it: points mode draws round points.
    glEnable(GL_POINT_SMOOTH);
    system.setOption(kUseLighting, 1);
    system.setOption(kUseTextures, 0);
    frameCacheValid = false;

    PointFloor floor(system);
    const Picture picture{surface, renderer, camera, [&] {
                              glMatrixMode(GL_PROJECTION);
                              glLoadIdentity();
                              loadCameraMatrices(camera.Prepare());
                              floor.draw();
                          }};
    for (int round = 0; round < 5; ++round)
        picture.floor();
    std::printf("\n%d particles at %dx%d, headless (Mesa llvmpipe)\n", particles, width, height);
    std::printf("%-44s %9.1f ms\n", "floor: one glDrawArrays of plain points", picture.floorMs);
    const bool small = particles <= 100000;
    if (small && instances)
        instanceLines(picture, system);
    spriteLines(picture, system, small);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    bool instances = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--sprites")
            instances = false;
        else if (std::string(argv[i]) == "--cpu")
            benchCpuClock() = true;
        else
            counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty())
        counts = {100000, 1000000};
    std::string error;
    auto surface = HeadlessSurface::create(1280, 1024, 0, error);
    if (!surface)
        return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    GLListBackend lists(*surface);
    ShapeLibrary library(&lists);
    MarkerCrossLists crosses;
    for (int particles : counts)
        benchRun(*surface, library, particles, instances);
    return 0;
}
