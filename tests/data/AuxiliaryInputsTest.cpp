// Colour maps, surface maps, vector files and random frames.

#include "TestFiles.h"
#include "data/ColorMap.h"
#include "data/DataMaxima.h"
#include "data/RandomFrame.h"
#include "data/SurfaceMap.h"
#include "data/VectorFile.h"

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

namespace {

// Loads n particles x frames from a generated run.
void loadRun(Loaded& l, const TempDir& dir, int frames, int n)
{
    ASSERT_TRUE(runLoad(l, dir.write("run.dat", runText(frames, n)))) << l.failure;
}

std::string keys(const ParticleRecord& r, int frames)
{
    std::string s;
    for (int f = 0; f < frames; ++f) {
        Vec3 c = r.colorKeys.size() > static_cast<std::size_t>(f) ? r.colorKeys[f] : Vec3{9, 9, 9};
        s += c.x < 0 ? '-' : c.x == 1 && c.y == 1 ? 'w' : c.x == 1 ? 'r' : c.x == 9 ? '.' : '?';
    }
    return s;
}

TEST(ColorMap, PersistentAndNonPersistentKeys)
{
    struct Case {
        bool persistent;
        const char* particle0;
        const char* particle1;
    } cases[] = {
        // no colour before the key, red from it, white after the last frame
        {true, "--rrrw", "-----w"},
        // white except the listed frame; nothing past the key
        {false, "wwr...", "......"},
    };
    TempDir dir;
    std::string map = dir.write("map.txt", "0 2.7 255 0 0\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.persistent);
        Loaded l;
        loadRun(l, dir, 5, 2);
        ASSERT_TRUE(loadColorMap(l.system, map, c.persistent));
        EXPECT_TRUE(l.system.colorMapLoaded);
        EXPECT_EQ(keys(l.system.record(0), 6), c.particle0);
        EXPECT_EQ(keys(l.system.record(1), 6), c.particle1);
        Vec3 past = colorMapColor(l.system.record(0), 40);
        EXPECT_EQ(past.x + past.y + past.z, 3.0f);
        // A frame before the particle's first key has no colour: drawn white, never the marker.
        const Vec3 before = colorMapColor(l.system.record(0), 0);
        EXPECT_EQ(before.x + before.y + before.z, 3.0f);
    }
}

// Such keys are never shown; a far one used to fill every frame up to it.
TEST(ColorMap, KeysBeyondTheRunAreSkipped)
{
    TempDir dir;
    Loaded l;
    loadRun(l, dir, 5, 2);
    ASSERT_TRUE(loadColorMap(l.system, dir.write("map.txt", "1 2000000000 255 0 0\n0 2 255 0 0\n1 5 255 0 0\n"), true));
    EXPECT_EQ(keys(l.system.record(0), 6), "--rrrw");
    EXPECT_EQ(keys(l.system.record(1), 6), "-----w");
    EXPECT_EQ(l.system.record(1).colorKeys.size(), 6u);
}

TEST(ColorMap, ValuesAreClampedAndBadParticlesStopTheLoad)
{
    TempDir dir;
    Loaded l;
    loadRun(l, dir, 2, 3);
    ASSERT_FALSE(
        loadColorMap(l.system, dir.write("map.txt", "1 0 300 -20 51\n2 1 0 0 0\n7 0 1 1 1\n0 0 255 255 255\n"), false));
    const ParticleRecord& r = l.system.record(1);
    ASSERT_EQ(r.colorKeys.size(), 1u);
    EXPECT_EQ(r.colorKeys[0].x, 1.0f);
    EXPECT_EQ(r.colorKeys[0].y, 0.0f);
    EXPECT_FLOAT_EQ(r.colorKeys[0].z, 0.2f);
    EXPECT_EQ(l.system.record(2).colorKeys.size(), 2u);  // read before the bad line
    EXPECT_TRUE(l.system.record(0).colorKeys.empty());   // after it: never read
    EXPECT_FALSE(loadColorMap(l.system, dir.file("missing.txt"), true));
    EXPECT_TRUE(l.system.record(1).colorKeys.empty());  // cleared first
}

TEST(ColorMap, ClearResetsTheRecords)
{
    TempDir dir;
    Loaded l;
    loadRun(l, dir, 1, 2);
    l.system.record(0).setPatternColor(1, 0, 0);
    l.system.record(0).allowTransparency = false;
    ASSERT_TRUE(loadColorMap(l.system, dir.write("map.txt", "0 0 255 0 0\n"), true));
    clearColorMaps(l.system);
    const ParticleRecord& r = l.system.record(0);
    EXPECT_TRUE(r.colorKeys.empty());
    EXPECT_EQ(r.currentColor.x, -1.0f);
    EXPECT_EQ(r.currentColor.z, 1.0f);
    EXPECT_FALSE(r.hasPatternColor);
    EXPECT_TRUE(r.allowTransparency);
    EXPECT_FALSE(l.system.colorMapLoaded);
}

// The menu command clears on the interface thread while a load may hold the records.
TEST(ColorMap, ClearWaitsForTheDataLock)
{
    TempDir dir;
    Loaded l;
    loadRun(l, dir, 1, 2);
    ASSERT_TRUE(loadColorMap(l.system, dir.write("map.txt", "0 0 255 0 0\n"), true));
    l.system.dataLock().lock();
    std::thread clearing([&l] { clearColorMaps(l.system); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(l.system.colorMapLoaded);
    EXPECT_FALSE(l.system.record(0).colorKeys.empty());
    l.system.dataLock().unlock();
    clearing.join();
    EXPECT_FALSE(l.system.colorMapLoaded);
    EXPECT_TRUE(l.system.record(0).colorKeys.empty());
}

TEST(VectorFile, FramesOfDifferentLengths)
{
    TempDir dir;
    std::string text = "* 0\n";
    for (int i = 0; i < 10; ++i)
        text += "0 0 0 1 0 0\n";
    text += "* 1\n";
    for (int i = 0; i < 20; ++i)
        text += "1 2 3 0 3 4\n";
    VectorField field;
    ASSERT_TRUE(loadVectorFile(field, dir.write("v.dat", text)));
    ASSERT_EQ(field.frameCount(), 2);
    EXPECT_EQ(field.frame(0).positions.size(), 10u);
    EXPECT_EQ(field.frame(1).vectors.size(), 20u);
    EXPECT_EQ(field.frame(1).positions[19].z, 3.0f);
    EXPECT_FLOAT_EQ(dataMaxFieldVector, 5.0f);
    EXPECT_FALSE(loadVectorFile(field, dir.file("missing.dat")));
    EXPECT_EQ(field.frameCount(), 2);  // the previous field stays
    dataMaxFieldVector = 0;
}

TEST(RandomFrame, ReplacesTheRunWithOneFrame)
{
    TempDir dir;
    Loaded l;
    loadRun(l, dir, 3, 4);
    for (bool normal : {false, true}) {
        generateRandomFrame(l.system, 2000, normal);
        ASSERT_EQ(l.system.particleCount(), 2000);
        ASSERT_EQ(l.system.frameCount(), 1);
        double sum = 0;
        float largest = 0;
        for (int i = 0; i < 2000; ++i) {
            const ParticleRecord& r = l.system.record(i);
            Vec3 p = r.position(0);
            EXPECT_EQ(r.radius, 0.001f);
            EXPECT_EQ(r.vector(0, kVelocity).x, p.x);  // velocity is the position
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
            sum += p.x;
        }
        EXPECT_NEAR(sum / 2000, 0.0, 0.02) << normal;
        if (normal)
            EXPECT_GT(largest, 0.5f);  // unbounded tails
        else
            EXPECT_LE(largest, 0.5f);
    }
    generateRandomFrame(l.system, -5, false);
    EXPECT_EQ(l.system.particleCount(), 0);
}

TEST(SurfaceMap, GridsAreSharedUntilChangedAndEndWithZeros)
{
    TempDir dir;
    Loaded l;
    loadRun(l, dir, 5, 4);
    // Times 0, 0.5, 1, ...: t0 = 0.6 starts at frame 1.
    std::string map = dir.write("maps.txt", "* 0.6\n0 3 2.5\n1 0 1\n9 0 99\n2 4 1\n*\n0 3 4\n");
    ParticleDataReader job(l.lock);
    ASSERT_TRUE(job.startSurfaceMapJob(l.system, map, 2));
    while (!job.finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(l.system.surfaceMapLoaded);
    EXPECT_EQ(surfaceMapResolution, 2);
    EXPECT_EQ(surfaceMapMaximum, 99.0f);  // skipped lines count too
    const auto& maps = l.system.record(0).surfaceMaps;
    ASSERT_EQ(maps.size(), 4u);  // frames 0..3: map frames 1, 2 and the zero frame
    EXPECT_EQ(maps[1][3], 2.5f);
    EXPECT_EQ(maps[2][3], 4.0f);
    EXPECT_EQ(maps[3][3], 0.0f);
    EXPECT_EQ(l.system.record(1).surfaceMaps[2][0], 1.0f);      // carried into frame 2
    EXPECT_TRUE(l.system.record(2).surfaceMaps[1][0] == 0.0f);  // cell 4 is outside a 2 x 2 grid
    // Every particle, the last ones included, ends with a zero frame.
    EXPECT_EQ(l.system.record(3).surfaceMaps.size(), 4u);
    EXPECT_EQ(l.system.record(3).surfaceMaps[3][0], 0.0f);
    freeSurfaceMaps(l.system);
    EXPECT_TRUE(l.system.record(0).surfaceMaps.empty());
}

// Each "*" line is a frame: a short file with many of them, at the largest
// resolution, gave every particle a 4 MB grid per line.
TEST(SurfaceMap, FramesPastTheRunAreNotStoredButCountForTheMaximum)
{
    TempDir dir;
    Loaded l;
    loadRun(l, dir, 3, 2);
    std::string text = "* 0\n0 1 1\n";
    for (int f = 0; f < 2000; ++f)
        text += "*\n0 0 1\n";
    text += "*\n1 5 7\n";
    ParticleDataReader job(l.lock);
    ASSERT_TRUE(job.startSurfaceMapJob(l.system, dir.write("maps.txt", text), kMaxSurfaceMapResolution));
    while (!job.finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(job.failure(), "");
    const auto& maps = l.system.record(0).surfaceMaps;
    ASSERT_EQ(maps.size(), 4u);  // frames 0..2 and the zero frame
    EXPECT_EQ(maps[0][1], 1.0f);
    EXPECT_EQ(maps[2][0], 1.0f);
    EXPECT_EQ(maps[3][0], 0.0f);
    EXPECT_EQ(surfaceMapMaximum, 7.0f);
    freeSurfaceMaps(l.system);
}

// A map claims grids for the particles and frames its file gives values
// for; every other particle and frame shares one grid of zeros, however
// many particles and however fine the grid.
TEST(SurfaceMap, ParticlesWithoutValuesShareOneGridOfZeros)
{
    TempDir dir;
    Loaded l;
    loadRun(l, dir, 4, 200);
    ParticleDataReader job(l.lock);
    ASSERT_TRUE(job.startSurfaceMapJob(l.system, dir.write("maps.txt", "* 0\n7 3 2\n"), kMaxSurfaceMapResolution));
    while (!job.finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(job.failure(), "");
    std::set<const float*> grids;
    for (int i = 0; i < l.system.particleCount(); ++i)
        for (const auto& grid : l.system.record(i).surfaceMaps)
            grids.insert(grid.get());
    EXPECT_EQ(grids.size(), 2u);  // particle 7's, and the zeros all the others share
    EXPECT_EQ(l.system.record(7).surfaceMaps[0][3], 2.0f);
    EXPECT_EQ(l.system.record(8).surfaceMaps[0][3], 0.0f);
    EXPECT_EQ(l.system.record(7).surfaceMaps[1][3], 0.0f);  // the zero frame after the file's last
    freeSurfaceMaps(l.system);
}

TEST(SurfaceMap, AResolutionTooLargeIsRefused)
{
    TempDir dir;
    Loaded l;
    loadRun(l, dir, 2, 2);
    const int before = surfaceMapResolution;
    ParticleDataReader job(l.lock);
    ASSERT_TRUE(job.startSurfaceMapJob(l.system, dir.write("maps.txt", "* 0\n0 0 1\n"), 1000000000));
    while (!job.finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_NE(job.failure().find("too large"), std::string::npos) << job.failure();
    EXPECT_EQ(surfaceMapResolution, before);
    EXPECT_TRUE(l.system.record(0).surfaceMaps.empty());
}

TEST(SurfaceMap, AddMapValueSharesAndCopies)
{
    surfaceMapResolution = 3;
    auto store = FrameStore::create(1);
    ParticleRecord r(store.get(), 0.01f, 0);
    addMapValue(r, 0, 4, 1.0f);
    addMapValue(r, 3, 8, 2.0f);
    ASSERT_EQ(r.surfaceMaps.size(), 4u);
    EXPECT_EQ(r.surfaceMaps[1], r.surfaceMaps[0]);  // shared until changed
    EXPECT_EQ(r.surfaceMaps[2], r.surfaceMaps[0]);
    EXPECT_NE(r.surfaceMaps[3], r.surfaceMaps[2]);
    EXPECT_EQ(r.surfaceMaps[3][4], 1.0f);  // a copy of the frame before
    EXPECT_EQ(r.surfaceMaps[0][8], 0.0f);
    addMapValue(r, 3, 99, 5.0f);  // outside the grid: ignored
    surfaceMapResolution = 10;
}

}  // namespace
