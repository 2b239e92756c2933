// Surface maps: small grids of values on each particle's surface, per frame.
// The file: a header whose second token is the start time, then lines
// "particle cell value"; a line starting with "*" begins the next frame, and
// only cells that change need to be listed.

#include "data/SurfaceMap.h"

#include "data/NumberParse.h"
#include "data/ParticleDataReader.h"
#include "data/ParticleSystem.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

std::atomic<int> surfaceMapResolution{10};
std::atomic<float> surfaceMapMaximum{1.0f};

namespace {
std::shared_ptr<float[]> newGrid(std::size_t cells)
{
    return std::shared_ptr<float[]>(new float[cells]());
}

struct MapValue {
    int particle;
    int cell;
    float value;
};

// The particle frame a map starting at time t0 begins at: the last frame
// whose time is at most t0, or frame 0.
int startFrame(const ParticleSystem& system, double t0)
{
    int start = 0;
    if (t0 > 0)
        for (int f = 0; f < system.frameCount(); ++f)
            if (system.frameTime(f) <= t0)
                start = f;
    return start;
}

// The grid of zeros every particle shares for the frames the file gives it
// no value in (under the data lock): a short file claims one grid, not one
// for every particle and frame.
std::shared_ptr<float[]> zeroGrid(std::size_t cells)
{
    static std::shared_ptr<float[]> grid;
    static std::size_t size = 0;
    if (!grid || size != cells) {
        grid = newGrid(cells);
        size = cells;
    }
    return grid;
}

// The frame after the last of the file is all zero for every particle.
void endSurfaceMaps(ParticleRecord& record, int frame)
{
    const int m = surfaceMapResolution;
    const std::shared_ptr<float[]> zero = zeroGrid(static_cast<std::size_t>(m) * static_cast<std::size_t>(m));
    auto& maps = record.surfaceMaps;
    if (maps.empty())
        maps.push_back(zero);
    while (maps.size() < static_cast<std::size_t>(frame))
        maps.push_back(maps.back());
    if (maps.size() == static_cast<std::size_t>(frame))
        maps.push_back(zero);
    else
        maps[static_cast<std::size_t>(frame)] = zero;
}
}  // namespace

void addMapValue(ParticleRecord& record, int frame, int cell, float value)
{
    int m = surfaceMapResolution;
    std::size_t cells = static_cast<std::size_t>(m) * static_cast<std::size_t>(m);
    auto& maps = record.surfaceMaps;
    if (maps.empty())
        maps.push_back(frame == 0 ? newGrid(cells) : zeroGrid(cells));
    if (static_cast<std::size_t>(frame) >= maps.size()) {
        while (maps.size() < static_cast<std::size_t>(frame))
            maps.push_back(maps.back());
        auto grid = newGrid(cells);
        std::memcpy(grid.get(), maps.back().get(), cells * sizeof(float));
        maps.push_back(grid);
    }
    if (cell >= 0 && static_cast<std::size_t>(cell) < cells)
        maps[static_cast<std::size_t>(frame)][static_cast<std::size_t>(cell)] = value;
}

void freeSurfaceMaps(ParticleSystem& system)
{
    for (int i = 0; i < system.particleCount(); ++i)
        system.record(i).surfaceMaps.clear();
}

bool ParticleDataReader::startSurfaceMapJob(ParticleSystem& system, const std::string& name, int resolution)
{
    return startJob(system, name, [this, resolution] {
        running = false;
        loadSurfaceMaps(*target, fileName, resolution);
    });
}

void ParticleDataReader::loadSurfaceMaps(ParticleSystem& system, const std::string& name, int m)
{
    // Beyond this a particle's grid alone is more than 4 MB a frame, and
    // the grid's cell count would overflow long before a file could fill it.
    if (m > kMaxSurfaceMapResolution) {
        setFailure("Surface map resolution " + std::to_string(m) + " is too large (at most " +
                   std::to_string(kMaxSurfaceMapResolution) + ")");
        return;
    }
    double t0 = 0;
    {
        std::lock_guard<DataLock> hold(dataLock);
        surfaceMapResolution = m;    // this job's grid size
        ::surfaceMapResolution = m;  // the program's, which the grids follow
        system.surfaceMapLoaded = true;
        if (!open(name)) {
            setFailure("Cannot open surface map \"" + name + "\"");
            return;
        }
        readLine();
        const char* p = line.data();
        const char* end = p + line.size();
        while (p < end && *p != ' ' && *p != '\t')  // the "*" before the time
            ++p;
        parseDouble(p, end, t0);
    }
    const int cells = m * m;
    int frame = startFrame(system, t0);
    float largest = 0;
    std::vector<MapValue> values;
    try {
        while (!atEnd()) {
            values.clear();
            for (readLine(); !atEnd() && line[0] != '*' && line.size() >= 2; readLine()) {
                const char* p = line.data();
                const char* end = p + line.size();
                double particle = 0, cell = 0;
                float value = 0;
                p = parseDouble(p, end, particle);
                p = parseDouble(p, end, cell);
                parseFloat(p, end, value);
                largest = std::max(largest, value);
                if (particle >= 0 && particle < system.particleCount() && cell >= 0 && cell < cells)
                    values.push_back({static_cast<int>(particle), static_cast<int>(cell), value});
            }
            {
                std::lock_guard<DataLock> hold(dataLock);
                // Frames past the run's last are never drawn; their values
                // count for the maximum, but storing them would give every
                // particle a grid per "*" line, however short the file.
                if (frame < system.frameCount())
                    for (const MapValue& v : values)
                        addMapValue(system.record(v.particle), frame, v.cell, v.value);
                if (largest > 0)
                    surfaceMapMaximum = largest;
            }
            ++frame;
            if (stopWanted())
                break;
        }
        // The maps end with the data: the frame after the last is all zero.
        std::lock_guard<DataLock> hold(dataLock);
        frame = std::min(frame, system.frameCount());
        for (int i = 0; i < system.particleCount(); ++i)
            endSurfaceMaps(system.record(i), frame);
        surfaceMapMaximum = largest > 0 ? largest : 1.0f;
    } catch (const std::bad_alloc&) {
        setFailure("Not enough memory for the surface maps of \"" + name + "\"");
    }
    frameCacheValid = false;
    close();
}
