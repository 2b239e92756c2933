// Surface maps and volumes benchmark, each against a floor run in the same
// process: 10,000 surface-mapped particles at resolution 10 against the
// same particles drawn as quality-2 spheres; the 128-cubed test volume's
// picture at 1280x960 against the same scene without it; a density volume
// of 100,000 particles against one plain pass over their positions and
// velocities.

#include "Timing.h"
#include "analysis/Gradient.h"
#include "analysis/VolumeData.h"
#include "data/DataMaxima.h"
#include "data/ParticleSystem.h"
#include "data/RandomFrame.h"
#include "data/SurfaceMap.h"
#include "render/GLListBackend.h"
#include "render/MarkerCrossLists.h"
#include "render/RenderSettings.h"
#include "render/SceneRenderer.h"
#include "render/SetAllToSpheres.h"
#include "render/ShapeLibrary.h"
#include "viewer/OrbitCamera.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Members are built in declaration order and destroyed in reverse, so lock must stand before
// system, which is constructed from it and has to go first.
struct Scene {
    DataLock lock;
    ParticleSystem system{lock};
    OrbitCamera camera;

    Scene(ShapeLibrary& library, int particles, double aspect)
    {
        generateRandomFrame(system, particles, false);
        setAllToSpheres(library, system, 0.01);
        // Gives each record the same 0.01 that setAllToSpheres was given, so the two must be
        // changed together.
        for (int i = 0; i < particles; ++i)
            system.record(i).radius = 0.01f;
        camera.SetViewDefaults();
        camera.SetDistance(1.6);
        camera.minZ = 0.01;
        camera.maxZ = 10;
        camera.aspect = aspect;
    }
};

// Every particle's map: bands from pole to pole, shifted per particle.
void mapEveryParticle(ParticleSystem& system, int m)
{
    // The resolution is set before any value is added, and m must be at least 2 because the values
    // are divided by m - 1. With m = 10, particle 3 gets (8 + 3) % 10 = 1 in cell 8, hence 1 / 9 =
    // 0.11. Cells m apart share a value, which makes the bands.
    surfaceMapResolution = m;
    for (int i = 0; i < system.particleCount(); ++i)
        for (int cell = 0; cell < m * m; ++cell)
            addMapValue(system.record(i), 0, cell, static_cast<float>((cell + i) % m) / static_cast<float>(m - 1));
    // The largest value written above is (m - 1) / (m - 1), so the maximum is known without a
    // search.
    surfaceMapMaximum = 1.0f;
}

// Clearing frameCacheValid first keeps a picture timed after a change of quality, maps or volume
// from reusing what was cached before it. The view is prepared inside the timed call, so its cost
// counts in both the floor and the measured case.
double cachedPicture(HeadlessSurface& surface, SceneRenderer& renderer, OrbitCamera& camera)
{
    frameCacheValid = false;
    return timePictures(surface, 3, 3, [&] { renderer.drawFrame(0, true, camera.PrepareView()); });
}

// The spheres have to be timed first: mapEveryParticle changes the records of this one scene and
// nothing here takes the maps off again. geometryQuality is shared state and is not put back, so
// it carries over to volumeLine.
void surfaceMapLine(HeadlessSurface& surface, ShapeLibrary& library)
{
    Scene scene(library, 10000, 1280.0 / 960);
    SceneRenderer renderer(scene.system);
    renderer.initGLState();
    scene.system.setOption(kUseLighting, 1);
    geometryQuality = 2;
    const double spheres = cachedPicture(surface, renderer, scene.camera);
    mapEveryParticle(scene.system, 10);
    scene.system.surfaceMapLoaded = true;
    const double mapped = cachedPicture(surface, renderer, scene.camera);
    std::printf("10,000 particles: quality-2 spheres (floor) %8.1f ms;  surface-mapped, M = 10 %8.1f ms  %5.2fx\n",
                spheres, mapped, mapped / spheres);
}

// The volume is enabled only after the floor is timed. One untimed draw then builds its texture,
// so the second timing holds the cost of showing the volume and the build is reported on its own.
void volumeLine(HeadlessSurface& surface, ShapeLibrary& library)
{
    Scene scene(library, 10000, 1280.0 / 960);
    SceneRenderer renderer(scene.system);
    renderer.initGLState();
    scene.system.setOption(kUseLighting, 1);
    const double without = cachedPicture(surface, renderer, scene.camera);
    VolumeData& volume = currentVolume();
    volume.enabled = true;
    renderer.drawFrame(0, true, scene.camera.PrepareView());  // builds the texture
    const double with = cachedPicture(surface, renderer, scene.camera);
    const double start = nowMs();
    // Marks the texture from the untimed draw as stale before the timed rebuild. buildTexture is
    // called directly, so no drawing is counted in.
    volume.textureValid = false;
    renderer.volume().buildTexture(volume, currentGradient());
    const double build = nowMs() - start;
    // currentVolume() hands out a shared object that outlives this function, so the volume is
    // switched off again.
    volume.enabled = false;
    std::printf("the same scene (floor) %8.1f ms;  with the 128^3 test volume, 128 slices %8.1f ms  %5.2fx;"
                "  building its texture %8.1f ms\n",
                without, with, with / without, build);
}

// The floor: one pass over every particle's position and velocity.
double plainPass(const ParticleSystem& system)
{
    // The sum means nothing in itself; it makes the result depend on all six components, so none
    // of the reads can be left out.
    double sum = 0;
    for (int i = 0; i < system.particleCount(); ++i) {
        const Vec3 p = system.record(i).position(0), v = system.record(i).vector(0, kVelocity);
        sum += std::floor(p.x * 64) + std::floor(p.y * 64) + std::floor(p.z * 64) + v.x + v.y + v.z;
    }
    return sum;
}

// Needs no drawing surface. Each round times the floor and both volume sizes in turn, so a slow
// spell of the machine touches all three, and the best of three rounds is kept for each.
void densityLine()
{
    DataLock lock;
    ParticleSystem system(lock);
    generateRandomFrame(system, 100000, false);
    dataMaxPosition = 1.0f;
    double floor = 1e30, density[2] = {1e30, 1e30};
    // Being volatile, it forces each pass's result to be stored; otherwise the compiler could drop
    // plainPass as unused.
    volatile double sink = 0;
    for (int round = 0; round < 3; ++round) {
        double start = nowMs();
        sink = sink + plainPass(system);
        floor = std::min(floor, nowMs() - start);
        for (int k = 0; k < 2; ++k) {
            // A new volume for each run, so none starts with memory left by the run before; it is
            // constructed before the clock starts.
            VolumeData volume;
            start = nowMs();
            createDensityVolume(system, k == 0 ? 64 : 128, volume);
            density[k] = std::min(density[k], nowMs() - start);
        }
    }
    std::printf("100,000 particles: one plain pass (floor) %6.2f ms;  density volume 64^3 %7.1f ms (%5.0fx),"
                "  128^3 %7.1f ms (%5.0fx)\n",
                floor, density[0], density[0] / floor, density[1], density[1] / floor);
}

}  // namespace

// --cpu is read before anything is timed, so one clock serves all the lines. The surface is
// created before the lists and the library that use it, and is destroyed after them.
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--cpu") == 0)
            benchCpuClock() = true;
    std::string error;
    auto surface = HeadlessSurface::create(1280, 960, 0, error);
    if (!surface)
        return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    GLListBackend lists(*surface);
    ShapeLibrary library(&lists);
    MarkerCrossLists crosses;
    std::printf("1280x960, headless (Mesa llvmpipe)\n");
    surfaceMapLine(*surface, library);
    volumeLine(*surface, library);
    densityLine();
    return 0;
}
