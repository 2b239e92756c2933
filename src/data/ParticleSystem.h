#pragma once

#include "data/DataLock.h"
#include "data/FrameStore.h"
#include "data/ParticleRecord.h"
#include "data/ParticleRecords.h"
#include "data/SceneSettings.h"
#include "data/StableArray.h"
#include "data/VectorField.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Cleared by every change to what is drawn; set by a completed particle pass.
extern std::atomic<bool> frameCacheValid;
// Rotational velocity vectors are drawn (mirrors display option 9).
extern bool drawRotVectors;

// What a run's frame times count: the number in our own format's frame
// headers, a dump's timestep numbers, or seconds (a dump with a timestep size).
enum class FrameTimeUnit { File, Timestep, Second };

// Display options stored with the data, addressed by number.
enum DisplayOption {
    kBoundX = 0,
    kBoundY = 1,
    kBoundZ = 2,
    kUseTextures = 3,
    kUseLighting = 4,
    kDrawParticles = 5,
    kDrawTransVectors = 6,
    kUsePoints = 7,
    kTransparency = 8,
    kDrawRotVectors = 9,
    kSpecular = 10,
    kZSorted = 11,
    kSphereShader = 13,
    kSecondShader = 14,
    kBoundedTransparent = 15,
};

// The loaded run: particle records, frame count and times, per-particle
// draw flags, display options and bounds.
class ParticleSystem {
public:
    explicit ParticleSystem(DataLock& lock);
    // Stops the reading ahead of a streamed run, which takes the lock.
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Takes ownership of the records of a fresh load (called under the lock).
    void installParticles(ParticleRecords records, FrameStore* store);
    // Back to empty: particleCount -1, no frames (called under the lock).
    void reset();

    int particleCount() const { return particleCount_.load(std::memory_order_acquire); }
    int frameCount() const { return frameCount_.load(std::memory_order_acquire); }
    // Time of frame k; 0 when frame k has no stored time.
    double frameTime(int k) const;
    ParticleRecord& record(int i) { return particles_[static_cast<std::size_t>(i)]; }
    const ParticleRecord& record(int i) const { return particles_[static_cast<std::size_t>(i)]; }
    FrameStore* frameStore() const { return frameStore_; }
    DataLock& dataLock() const { return dataLock_; }

    // Whether particle i is in frame k: always, for a run whose particles
    // never change; false out of range.
    bool present(int i, int frame) const;
    // For the dump loader, under the lock: grows the run to n particles,
    // absent from every frame so far. False when memory runs out.
    bool growParticles(int n, float radius);
    // For the dump loader, under the lock: the particles a frame holds.
    void notePresentCount(int count);
    // Least and most particles present in one frame; -1 before any is noted.
    int leastPresent() const { return leastPresent_.load(std::memory_order_acquire); }
    int mostPresent() const { return mostPresent_.load(std::memory_order_acquire); }
    FrameTimeUnit frameTimeUnit() const { return frameTimeUnit_.load(std::memory_order_acquire); }
    void setFrameTimeUnit(FrameTimeUnit unit) { frameTimeUnit_.store(unit, std::memory_order_release); }
    // Seconds per timestep of a dump whose times are seconds.
    void setSecondsPerStep(double seconds) { secondsPerStep_.store(seconds, std::memory_order_release); }
    // The simulation's step of frame k, as the files written with it (walls)
    // are numbered: a dump's timestep, else the frame's time.
    double frameStep(int k) const;
    // Whether the file gave each particle a radius (drawn as spheres of it).
    bool radiiGiven() const { return radiiGiven_.load(std::memory_order_acquire); }
    void setRadiiGiven(bool given) { radiiGiven_.store(given, std::memory_order_release); }
    // Whether the file numbers its particles (a dump's atom ids).
    bool idsGiven() const { return idsGiven_.load(std::memory_order_acquire); }
    void setIdsGiven(bool given) { idsGiven_.store(given, std::memory_order_release); }
    // The id a user knows particle i by: the file's id, else its row number.
    std::int64_t particleId(int i) const;
    // The particle of that id; -1 when the run has none.
    int particleOfId(std::int64_t id) const;
    // For the loaders, under the lock: what the file lacked, e.g.
    // "velocities, angular velocities" (read as zero); empty when nothing.
    void setMissingQuantities(std::string text);

    // For the loaders, under the lock: a frame's time first, then its count.
    bool appendFrameTime(double time) { return frameTimes_.push_back(time); }
    void setFrameCount(int k) { frameCount_.store(k, std::memory_order_release); }

    // The typical distance between neighbouring particles of the run's first
    // frame (see typicalSpacing); 0 until measured, or when it cannot be.
    double particleSpacing() const { return particleSpacing_.load(std::memory_order_acquire); }
    // For the loaders, under the lock.
    void setParticleSpacing(double spacing);

    void setMarkState(int i, int state);
    bool isDrawn(int i) const;
    bool isOpaque(int i) const;
    void clearMarks();
    void invertMarks();

    int getOption(int n) const;
    void setOption(int n, int value);
    int colorScheme() const { return colorScheme_; }
    void setColorScheme(int scheme);

    // minX, maxX, minY, maxY, minZ, maxZ.
    double bound(int k) const { return bounds_[k]; }
    void setBound(int k, double value);
    // Axis 0, 1 or 2: both bounds, and the axis's option switched on.
    void setBounds(int axis, double min, double max);

    void classifyParticles(int frame);
    std::string buildDataReport() const;
    // The vector part of Auto-Set: the maxima from the data, and glyph
    // lengths that make the largest a tenth of `size` (the run's extent).
    void autoSetVectors(VectorSettings& vectors, double size) const;
    // One frame in the 13-column layout; nothing for a frame out of range.
    void writeFrameText(int frame, std::ostream& out) const;

    // Drawn at the origin with every frame; hidden until a descriptor shows it.
    ParticleRecord& staticObject() { return *staticObject_; }
    const ParticleRecord& staticObject() const { return *staticObject_; }

    // The box the static object fills (low, high corners), when a descriptor
    // shows one whose size it gives.
    std::optional<std::array<Vec3d, 2>> staticBox;
    double coneAngle = 60.0;
    double transparencyAlpha = 0.15;
    bool colorMapLoaded = false;
    bool surfaceMapLoaded = false;
    VectorField vectorField;

private:
    std::vector<std::uint8_t> drawFlags_;
    std::vector<std::uint8_t> opaqueFlags_;
    std::vector<std::int32_t> scratch_;
    ParticleRecords particles_;
    std::atomic<int> frameCount_{0};
    std::atomic<int> particleCount_{0};
    std::atomic<double> particleSpacing_{0};
    std::atomic<int> leastPresent_{-1};
    std::atomic<int> mostPresent_{-1};
    // Written by the loader, read by the report while a load runs.
    mutable std::mutex missingMutex_;
    std::string missingQuantities_;
    std::atomic<bool> radiiGiven_{false};
    std::atomic<bool> idsGiven_{false};
    std::atomic<FrameTimeUnit> frameTimeUnit_{FrameTimeUnit::File};
    std::atomic<double> secondsPerStep_{0};
    int colorScheme_ = 0;
    double bounds_[6] = {0, 0, 0, 0, 0, 0};
    std::uint8_t options_[16] = {};
    int shaderMode_ = 0;
    StableArray<double> frameTimes_;
    DataLock& dataLock_;
    FrameStore* frameStore_ = nullptr;
    std::unique_ptr<FrameStore> staticStore_;
    std::unique_ptr<ParticleRecord> staticObject_;
};

extern ParticleSystem* g_particleSystem;
