#pragma once

#include "data/FrameStore.h"
#include "data/Vec3.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Base of the five marker-cross display lists; set once GL is up, given to
// every record made afterwards so that shapeless particles draw as a cross.
extern int markerCrossLists;

// Angle in degrees and unit axis, as stored in a frame.
struct Orientation {
    float angle = 0.0f;
    float x = 0.0f;
    float y = 1.0f;
    float z = 0.0f;
};

// Kinds for vector() and setVector().
enum VectorKind { kVelocity = 0, kAngularVelocity = 1, kNormal = 2, kPosition = 3 };

// Mark states.
enum MarkState { kUnmarked = -1, kMarked = 0, kHidden = 2 };

// Everything per particle that is not per-frame state; knows its column in
// the frame store.
class ParticleRecord {
public:
    ParticleRecord(FrameStore* store, float radius, int index);

    // Stores frame frameCount from a quaternion (w, x, y, z); returns the
    // frame written, or -1 when the store cannot grow.
    int appendFrame(const Vec3& position, const float quaternion[4], const Vec3& velocity, const Vec3& angularVelocity);
    // Angles in radians: about x, then y, then z.
    int appendFrameEuler(const Vec3& position, const Vec3& angles, const Vec3& velocity, const Vec3& angularVelocity);

    Vec3 position(int frame) const;
    Orientation orientation(int frame) const;
    Vec3 vector(int frame, int kind) const;
    void setVector(int frame, int kind, const Vec3& value);

    void setMarkState(int state) { markState = state; }
    void setShapeLists(int base) { shapeLists = base; }
    void setPatternColor(float r, float g, float b);

    int frames() const { return frameCount.load(std::memory_order_acquire); }
    // Whether this particle is in the frame (runs whose particles come and go).
    bool present(int frame) const { return frameStore->present(index, frame); }

    bool allowTransparency = true;
    Vec3 currentColor{-1.0f, -1.0f, -1.0f};
    bool hasPatternColor = false;
    std::vector<Vec3> colorKeys;
    // Frames stored for this particle; the next appendFrame writes this row.
    std::atomic<int> frameCount{0};
    int markState = kUnmarked;
    float radius;
    bool sphereLike = true;
    FrameStore* frameStore;
    // Per-frame surface maps; consecutive frames may share one grid.
    std::vector<std::shared_ptr<float[]>> surfaceMaps;
    int shapeLists;
    int index;
    // The particle's id in a dump file (0 in our own format) and its type
    // (0: none given).
    std::int64_t id = 0;
    int type = 0;
};

// Everything but the column: what a record keeps when the records of a
// growing run are made anew.
void copyRecordState(const ParticleRecord& from, ParticleRecord& to);

// Quaternion (w, x, y, z) to angle in degrees and unit axis.
Orientation orientationFromQuaternion(const float quaternion[4]);
// A quaternion as a file writes it, scaled to unit length; a zero one reads
// as no rotation.
void unitQuaternion(const float written[4], float unit[4]);
// Rotation about x by a, then y by b, then z by c (radians) as (w, x, y, z).
void quaternionFromEuler(const Vec3& angles, float quaternion[4]);
