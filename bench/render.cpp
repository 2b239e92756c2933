// Render benchmark: 100,000 particles at 1280x1024 on the headless surface,
// drawn as display-list instances at three qualities, against a floor drawn
// in the same run: the same particles as plain points from one glDrawArrays.

#include <GL/glew.h>

#include "data/ParticleSystem.h"
#include "data/RandomFrame.h"
#include "platform/headless/HeadlessSurface.h"
#include "render/FrameBatches.h"
#include "render/GLListBackend.h"
#include "render/MarkerCrossLists.h"
#include "render/SceneRenderer.h"
#include "render/SetAllToSpheres.h"
#include "render/ShapeLibrary.h"
#include "render/gl/GLObjects.h"
#include "viewer/OrbitCamera.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Milliseconds per picture, best of `rounds` rounds of `pictures` pictures.
double timePictures(HeadlessSurface& surface, int rounds, int pictures, const std::function<void()>& draw)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < pictures; ++i) {
            draw();
            surface.swapBuffers();
        }
        glFinish();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ms / pictures);
    }
    return best;
}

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
        glBindBuffer(GL_ARRAY_BUFFER, buffer_.get());
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glDrawArrays(GL_POINTS, 0, count_);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

private:
    Buffer buffer_ = makeBuffer();
    GLsizei count_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    int particles = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int width = 1280, height = 1024;
    std::string error;
    auto surface = HeadlessSurface::create(width, height, 0, error);
    if (!surface)
        return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    GLListBackend lists(*surface);
    ShapeLibrary library(&lists);
    MarkerCrossLists crosses;
    DataLock lock;
    ParticleSystem system(lock);
    generateRandomFrame(system, particles, false);
    setAllToSpheres(library, system, 0.004);

    OrbitCamera camera;
    camera.SetViewDefaults();
    camera.SetDistance(1.6);
    camera.minZ = 0.01;
    camera.maxZ = 10;
    camera.aspect = static_cast<double>(width) / height;
    SceneRenderer renderer(system);
    renderer.initGLState();
    system.setOption(kUseLighting, 1);
    system.setOption(kUseTextures, 0);

    PointFloor floor(system);
    double floorMs = timePictures(*surface, 3, 5, [&] {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        loadCameraMatrices(camera.Prepare());
        floor.draw();
    });
    std::printf("%d particles at %dx%d, headless (Mesa llvmpipe)\n", particles, width, height);
    std::printf("%-44s %9.1f ms\n", "floor: one glDrawArrays of plain points", floorMs);
    double batchMs = timeBatchRebuild(system);
    std::printf("%-44s %9.1f ms\n", "what the cache saves: one batch rebuild", batchMs);
    for (int quality : {0, 2, 4}) {
        geometryQuality = quality;
        // Pictures at the higher qualities take seconds on a software renderer.
        int rounds = quality == 0 ? 3 : 1, pictures = quality == 0 ? 5 : quality == 2 ? 2 : 1;
        double cached =
            timePictures(*surface, rounds, pictures, [&] { renderer.drawFrame(0, true, camera.PrepareView()); });
        double rebuilt = timePictures(*surface, rounds, pictures, [&] {
            frameCacheValid = false;
            renderer.drawFrame(0, true, camera.PrepareView());
        });
        std::printf("quality %d: instances, cached redraw %9.1f ms  %6.1fx floor;  rebuilt %9.1f ms  %6.1fx floor\n",
                    quality, cached, cached / floorMs, rebuilt, rebuilt / floorMs);
    }
    return 0;
}
