#pragma once

#include "data/DataLock.h"

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/ParticleSystem.h"

// One parsed frame of a dump: a row of kDumpRowWidth floats and an id per atom.
struct DumpFrame {
    std::vector<float> rows;
    std::vector<std::int64_t> ids;
    int count = 0;
    std::int64_t timestep = 0;
    double time = 0;
    bool radii = false;
    bool types = false;
    // What the atoms lack (see missingDumpQuantities).
    std::string missing;
};

// Dump ids to particle columns. Small ids, as most runs number their atoms,
// are a plain table; others (2^40 and the like) a hash map.
class DumpIdMap {
public:
    // The column of `id`, or -1.
    int find(std::int64_t id) const;
    void add(std::int64_t id, int column);
    // Ids mapped so far: the run's particle count.
    int size() const { return count_; }

    // Held shared by a thread that reads frames back while the load adds
    // ids, which holds it exclusively.
    mutable std::shared_mutex mutex;

private:
    bool dense(std::int64_t id) const;
    std::vector<int> table_;
    std::unordered_map<std::int64_t, int> others_;
    int count_ = 0;
};

struct DumpIndex;
struct KeptDump;

// Writes one parsed atom row (see DumpFormat.h) into a frame's column and
// marks the particle present.
void storeDumpRow(const FrameArrays& a, int column, const float* row);

// Stores the frames of a dump into a ParticleSystem: matches atoms by id,
// grows the run when new ids appear, and keeps a present flag per particle
// and frame. One object per load, used by the storing thread.
class DumpStore {
public:
    DumpStore(ParticleSystem& system, DataLock& lock, FrameTimeUnit unit) : system_(system), lock_(lock), unit_(unit) {}

    // Takes over the ids of the run already loaded (an additional load);
    // false when that run did not come from a dump.
    bool continueRun();
    // Stores one frame under the lock; false (see error()) when it cannot.
    bool store(const DumpFrame& frame);
    int stored() const { return stored_; }
    const std::string& error() const { return error_; }
    // Gives back the room reserved for particles that never came.
    void finish();
    // Set before the first frame of a fresh load: once the frames would
    // exceed the memory budget, they are read back by their entries in
    // `index` (filled by the parse) and this load's ids.
    void streamFrom(std::shared_ptr<const DumpIndex> index) { index_ = std::move(index); }
    // A fresh run as the whole parse of its kept index left it, streamed
    // from the index given to streamFrom(); false (see error()) when it
    // cannot be.
    bool openKept(const KeptDump& kept, const std::vector<double>& times);

private:
    bool assignColumns(const DumpFrame& frame);
    bool makeRoom(const DumpFrame& frame, int particles);
    bool createStore(int particles);
    std::string growthFailure(int particles, std::int64_t timestep) const;
    void commit(const DumpFrame& frame, int frameIndex);
    void nameNewParticles(const DumpFrame& frame);

    ParticleSystem& system_;
    DataLock& lock_;
    FrameTimeUnit unit_;
    std::shared_ptr<DumpIdMap> ids_ = std::make_shared<DumpIdMap>();
    std::shared_ptr<const DumpIndex> index_;
    int particles_ = 0;
    std::vector<int> columns_;  // per atom of the frame being stored
    std::vector<int> seenIn_;   // per particle: the last frame that held it
    int firstNew_ = 0;          // the first column the frame being stored made
    int stored_ = 0;
    bool measured_ = false;
    std::string error_;
};
