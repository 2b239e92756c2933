#include "data/ColorMap.h"

#include "data/NumberParse.h"
#include "data/ParticleDataReader.h"
#include "data/ParticleSystem.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace {
const Vec3 kWhite{1.0f, 1.0f, 1.0f};

// 0..255 to 0..1. Negative values become 0: a negative red would read as
// "no colour" everywhere else.
float colorComponent(float value)
{
    return std::clamp(value / 255.0f, 0.0f, 1.0f);
}

// Called with the data lock held.
void clearKeys(ParticleSystem& system)
{
    for (int i = 0; i < system.particleCount(); ++i) {
        ParticleRecord& r = system.record(i);
        r.colorKeys.clear();
        r.currentColor = {-1.0f, -1.0f, 1.0f};
        r.hasPatternColor = false;
        r.allowTransparency = true;
    }
    system.colorMapLoaded = false;
    frameCacheValid = false;
}
}  // namespace

// A load may be replacing the records at this moment.
void clearColorMaps(ParticleSystem& system)
{
    std::lock_guard<DataLock> hold(system.dataLock());
    clearKeys(system);
}

Vec3 colorMapColor(const ParticleRecord& record, int frame)
{
    // Frames before a particle's first key hold the "no colour" mark (a
    // negative red), which GL would clamp to blue: such a particle is white.
    if (frame >= 0 && static_cast<std::size_t>(frame) < record.colorKeys.size() &&
        record.colorKeys[static_cast<std::size_t>(frame)].x >= 0)
        return record.colorKeys[static_cast<std::size_t>(frame)];
    return kWhite;
}

void addColorKey(ParticleRecord& record, int frame, const Vec3& color, bool persistent)
{
    std::size_t f = frame < 0 ? 0 : static_cast<std::size_t>(frame);
    if (persistent) {
        if (record.colorKeys.size() < f)
            record.colorKeys.resize(f, record.currentColor);
    } else {
        record.colorKeys.resize(f, kWhite);
    }
    record.colorKeys.push_back(color);
    record.currentColor = color;
}

bool loadColorMap(ParticleSystem& system, const std::string& name, bool persistent)
{
    std::lock_guard<DataLock> hold(system.dataLock());
    clearKeys(system);
    system.colorMapLoaded = true;
    system.setColorScheme(system.colorScheme());
    ParticleDataReader reader(system.dataLock());
    if (!reader.open(name))
        return false;
    bool ok = true;
    try {
        for (reader.readLine(); !reader.atEnd(); reader.readLine()) {
            const char* p = reader.line.data();
            const char* end = p + reader.line.size();
            double particle = 0, frame = 0;
            float rgb[3];
            p = parseDouble(p, end, particle);
            p = parseDouble(p, end, frame);
            for (float& c : rgb)
                p = parseFloat(p, end, c);
            if (!(particle >= 0 && particle < system.particleCount())) {
                ok = false;
                break;
            }
            // A key for a frame the run does not have is never shown; storing
            // it would fill every frame up to it (2e9 frames: 24 GB).
            if (frame >= system.frameCount())
                continue;
            Vec3 color{colorComponent(rgb[0]), colorComponent(rgb[1]), colorComponent(rgb[2])};
            addColorKey(system.record(static_cast<int>(particle)), static_cast<int>(std::max(frame, 0.0)), color,
                        persistent);
        }
        if (ok && persistent)
            for (int i = 0; i < system.particleCount(); ++i)
                addColorKey(system.record(i), system.frameCount(), kWhite, true);
    } catch (const std::bad_alloc&) {
        ok = false;  // no memory for the keys of a large run; the keys so far stay
    }
    reader.close();
    frameCacheValid = false;
    return ok;
}
