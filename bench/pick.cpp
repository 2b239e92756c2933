// Pick and visibility benchmark: 100,000 particles at 1280x960 on the
// headless surface. Each selection is timed against a picture of the same
// frame in the same drawing mode, drawn in the same run: the pick must take
// at most one picture's time, a visibility pass at most three.

#include <GL/glew.h>

#include "data/ParticleSystem.h"
#include "data/RandomFrame.h"
#include "platform/headless/HeadlessSurface.h"
#include "render/GLListBackend.h"
#include "render/MarkerCrossLists.h"
#include "render/RenderSettings.h"
#include "render/SceneRenderer.h"
#include "render/SetAllToSpheres.h"
#include "render/ShapeLibrary.h"
#include "render/SphereShaders.h"
#include "render/gl/GLCapabilities.h"
#include "viewer/OrbitCamera.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Milliseconds, best of `rounds`; each round ends with glFinish.
double best(int rounds, const std::function<void()>& run)
{
    // Starts far above any real time, so the first round always replaces it; with `rounds` at zero
    // or less this value itself comes back.
    double bestMs = 1e30;
    for (int r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        run();
        // Waits until the queued GL work is done. Without it the clock would stop while drawing
        // commands were still pending, and the round would look too fast.
        glFinish();
        bestMs = std::min(bestMs,
                          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return bestMs;
}

}  // namespace

int main(int argc, char** argv)
{
    // An argument that is not a number becomes 0 through atoi.
    int particles = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int width = 1280, height = 960;
    std::string error;
    auto surface = HeadlessSurface::create(width, height, 0, error);
    if (!surface)
        return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    // Locals are destroyed in reverse order, so the surface declared above outlives the list
    // backend, the shape library and the renderer.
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
    // The cast keeps the fraction: 1280 / 960 is 1.33, where integer division would give 1.
    camera.aspect = static_cast<double>(width) / height;
    SceneRenderer renderer(system);
    renderer.initGLState();
    renderer.selection().setShapeLibrary(&library);
    system.setOption(kUseLighting, 1);
    system.setOption(kUseTextures, 0);
    geometryQuality = 1;
    // Prepared once, after the camera is fully set, so pictures, picks and passes all work with
    // the same view.
    const CameraView view = camera.PrepareView();
    const GLCapabilities capabilities = GLCapabilities::query();

    std::printf("%d particles at %dx%d, headless (Mesa llvmpipe), quality 1, best of 3\n", particles, width, height);
    struct Mode {
        const char* name;
        std::function<void()> set;
    };
    // Each `set` changes only what differs from the defaults restored at the top of the loop
    // below, which is why the first one is empty.
    const Mode modes[] = {
        {"instances (display lists)", [&] {}},
        {"sphere sprites (phong)", [&] { chooseSphereShader(system, SphereShader::phong); }},
        {"points", [&] { system.setOption(kUsePoints, 1); }},
    };
    // Nine pick points across the picture, the middle one first.
    const int picks[9][2] = {{640, 480}, {320, 240}, {960, 240}, {320, 720}, {960, 720},
                             {640, 240}, {640, 720}, {320, 480}, {960, 480}};
    for (const Mode& mode : modes) {
        // Undoes the previous mode's choice before the next is set; otherwise points or a sphere
        // shader would carry over.
        system.setOption(kUsePoints, 0);
        system.setOption(kSphereShader, 0);
        mode.set();
        // Cleared once the mode is in place. The picture drawn next is not timed, which keeps the
        // first drawing in a new mode out of the figures.
        frameCacheValid = false;
        renderer.drawFrame(0, true, view);
        VisibilityOptions count;
        count.marks = false;
        VisibilityCounts whole, part;
        int hits = 0;
        // Taking turns, so that a slow minute of the shared machine slows all alike.
        double picture = 1e30, pick = 1e30, pass = 1e30, regionPass = 1e30;
        for (int round = 0; round < 3; ++round) {
            // One round per call: the best of three comes from the outer loop, which lets the four
            // measurements alternate.
            picture = std::min(picture, best(1, [&] {
                                   renderer.drawFrame(0, true, view);
                                   surface->swapBuffers();
                               }));
            pick = std::min(pick,
                            best(1, [&] {
                                // Restarted in every round, so the printed count is out of 9 and
                                // not out of 27.
                                hits = 0;
                                // Each comparison adds 1 for a result of zero or more. The nine
                                // picks share one glFinish, and the division by 9 gives the mean:
                                // 18 ms for all is 2 ms a pick.
                                for (const auto& p : picks)
                                    hits += renderer.selection().pick(system, 0, view.matrices, p[0], p[1], width,
                                                                      height) >= 0;
                            }) / 9);
            // The time covers the selection and the picture after it, so the ratio includes that
            // picture: 25 ms against a 10 ms picture prints 2.50.
            pass = std::min(pass, best(1, [&] {
                                whole = renderer.selection().select(system, 0, view.matrices, width, height, {}, count,
                                                                    capabilities);
                                renderer.drawFrame(0, true, view);
                            }));
            // The region spans 540 to 740 across and 380 to 580 down, 200 pixels each way around
            // the picture's centre at 640, 480.
            regionPass =
                std::min(regionPass, best(1, [&] {
                             part = renderer.selection().select(system, 0, view.matrices, width, height,
                                                                regionBetween(540, 380, 740, 580), count, capabilities);
                             renderer.drawFrame(0, true, view);
                         }));
        }
        // Times are the best of the rounds, while the hits and the visible and occluded counts
        // come from the last round.
        std::printf("%s\n", mode.name);
        std::printf("  picture                                  %8.1f ms\n", picture);
        std::printf("  pick (3x3 box, %d of 9 hit)               %8.1f ms  %5.2f pictures (target <= 1)\n", hits, pick,
                    pick / picture);
        std::printf("  whole-view pass + picture                %8.1f ms  %5.2f pictures (target <= 3)  "
                    "%d visible, %d occluded\n",
                    pass, pass / picture, whole.visible, whole.occluded);
        std::printf("  200x200 region pass + picture            %8.1f ms  %5.2f pictures (target <= 3)  "
                    "%d visible, %d occluded\n",
                    regionPass, regionPass / picture, part.visible, part.occluded);
    }
    // The targets are only printed; a ratio above one does not change the exit status.
    return 0;
}
