/*
 * Sets up the drawing side of a test, from shape lists to camera and renderer, around one particle
 * system. A derived test calls install with its particles, adjusts the system or the global render
 * settings, then draws through the renderer. Installing again replaces the run within the same
 * test.
 */
#pragma once

#include "GLTest.h"

#include "data/ParticleSystem.h"
#include "render/GLListBackend.h"
#include "render/MarkerCrossLists.h"
#include "render/RenderSettings.h"
#include "render/SceneRenderer.h"
#include "render/SetAllToSpheres.h"
#include "render/ShapeLibrary.h"
#include "viewer/OrbitCamera.h"

#include <memory>
#include <numbers>
#include <vector>

// A scene renderer on the test surface: the camera on +z looking at the
// origin from five units, textures off, the render settings restored after
// each test.
class SceneTest : public GLTest {
protected:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
    };

    void SetUp() override
    {
        // The base goes first, since the list backend below needs its surface.
        GLTest::SetUp();
        saved = renderSettings;
        lists = std::make_unique<GLListBackend>(*surface);
        library = std::make_unique<ShapeLibrary>(lists.get());
        crosses = std::make_unique<MarkerCrossLists>();
        camera.SetViewDefaults();
        camera.SetDistance(5);
        camera.minZ = 0.1;
        camera.maxZ = 100;
        // Azimuth and polar angle both at a quarter turn put the camera on +z; adding pi to the
        // azimuth moves it to -z.
        camera.azimuth = std::numbers::pi / 2;
        camera.polar = std::numbers::pi / 2;
        camera.aspect = 1;
        renderer = std::make_unique<SceneRenderer>(system);
        renderer->initGLState();
        system.setOption(kUseTextures, 0);
    }

    void TearDown() override { renderSettings = saved; }

    // Installs one frame per list of particles, all spheres of radius r.
    void install(const std::vector<std::vector<Particle>>& frames, double r = 0.3)
    {
        // The first frame fixes the particle count, so there must be one, and later frames need at
        // least as many entries; extras are ignored.
        int n = static_cast<int>(frames[0].size());
        FrameStore* store = createFrameStore(n);
        ParticleRecords records(store, n, 0.01f);
        float identity[4] = {1, 0, 0, 0};
        for (const auto& frame : frames)
            for (int i = 0; i < n; ++i)
                records[i].appendFrame(frame[i].position, identity, frame[i].velocity, {0, 0, 0});
        system.installParticles(std::move(records), store);
        system.setFrameCount(static_cast<int>(frames.size()));
        setAllToSpheres(*library, system, r);
    }

    RenderSettings saved;
    std::unique_ptr<GLListBackend> lists;
    std::unique_ptr<ShapeLibrary> library;
    std::unique_ptr<MarkerCrossLists> crosses;
    // Declared before the system, which is constructed from it and destroyed first.
    DataLock lock;
    ParticleSystem system{lock};
    OrbitCamera camera;
    std::unique_ptr<SceneRenderer> renderer;
};
