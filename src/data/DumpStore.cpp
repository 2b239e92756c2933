#include "data/DumpStore.h"

#include "data/DataMaxima.h"
#include "data/DumpFormat.h"
#include "data/DumpFrameSource.h"
#include "data/KeptIndex.h"
#include "data/MemoryBudget.h"
#include "data/ParticleDataReader.h"
#include "data/ParticleSpacing.h"
#include "data/ParticleSystem.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

namespace {
constexpr float kDefaultRadius = 0.005591f;
// Ids below this, or below a few times the particle count, use the table.
constexpr std::int64_t kDenseIds = 1 << 20;

// A type column read as a float may hold any finite value; beyond the int
// range the conversion itself would be undefined.
int typeNumber(float value)
{
    return static_cast<int>(std::clamp(double(value), double(INT_MIN), double(INT_MAX)));
}
}  // namespace

bool DumpIdMap::dense(std::int64_t id) const
{
    return id >= 0 && (id < kDenseIds || id < 4 * std::int64_t(count_));
}

int DumpIdMap::find(std::int64_t id) const
{
    if (id >= 0 && id < static_cast<std::int64_t>(table_.size()) && table_[static_cast<std::size_t>(id)] >= 0)
        return table_[static_cast<std::size_t>(id)];
    if (others_.empty())
        return -1;
    auto it = others_.find(id);
    return it == others_.end() ? -1 : it->second;
}

void DumpIdMap::add(std::int64_t id, int column)
{
    ++count_;
    if (!dense(id)) {
        others_[id] = column;
        return;
    }
    const std::size_t at = static_cast<std::size_t>(id);
    if (at >= table_.size())
        table_.resize(std::max(at + 1, table_.size() + table_.size() / 2), -1);
    table_[at] = column;
}

bool DumpStore::continueRun()
{
    std::lock_guard<DataLock> hold(lock_);
    int n = system_.particleCount();
    if (n <= 0)
        return true;
    if (!system_.frameStore() || !system_.frameStore()->hasPresence())
        return false;
    std::unique_lock<std::shared_mutex> writing(ids_->mutex);
    for (int i = 0; i < n; ++i)
        ids_->add(system_.record(i).id, i);
    particles_ = n;
    seenIn_.assign(static_cast<std::size_t>(n), -1);
    return true;
}

// Columns for the frame's atoms; new ids get new columns after the last.
bool DumpStore::assignColumns(const DumpFrame& frame)
{
    columns_.resize(static_cast<std::size_t>(frame.count));
    firstNew_ = particles_;
    std::unique_lock<std::shared_mutex> writing(ids_->mutex);
    for (int k = 0; k < frame.count; ++k) {
        const std::int64_t id = frame.ids[static_cast<std::size_t>(k)];
        int c = ids_->find(id);
        if (c < 0) {
            c = particles_++;
            ids_->add(id, c);
            seenIn_.push_back(-1);
        }
        if (seenIn_[static_cast<std::size_t>(c)] == stored_) {
            error_ = "Atom id " + std::to_string(id) + " appears twice in timestep " + std::to_string(frame.timestep);
            return false;
        }
        seenIn_[static_cast<std::size_t>(c)] = stored_;
        columns_[static_cast<std::size_t>(k)] = c;
    }
    return true;
}

// The run's first frame makes the store, which may stream from then on.
bool DumpStore::createStore(int particles)
{
    FrameStore* store = createFrameStore(particles, true);
    ParticleRecords records(store, particles, kDefaultRadius);
    if (!store || records.size() != static_cast<std::size_t>(particles))
        return false;
    system_.installParticles(std::move(records), store);
    if (index_) {
        const std::uint64_t fixed = ParticleDataReader::particleBytes(particles);
        const std::uint64_t budget = MemoryBudget::bytes();
        store->allowStreaming(budget > fixed ? budget - fixed : 0, lock_,
                              std::make_unique<DumpFrameSource>(index_, ids_));
    }
    return true;
}

// A run that could stream and outgrows its budget says so; others ran out
// of memory.
std::string DumpStore::growthFailure(int particles, std::int64_t timestep) const
{
    std::string refusal = index_ ? streamingBudgetRefusal(particles, true) : std::string();
    if (!refusal.empty())
        return refusal;
    return "Not enough memory for timestep " + std::to_string(timestep) + " (" + std::to_string(particles) +
        " particles)";
}

// Under the lock: the store and records for `particles`, and the frame's block.
bool DumpStore::makeRoom(const DumpFrame& frame, int particles)
{
    const int frameIndex = system_.frameCount();
    const bool ok =
        (system_.particleCount() <= 0 && frameIndex == 0 ? createStore(particles)
                                                         : system_.growParticles(particles, kDefaultRadius)) &&
        system_.frameStore()->addFrame(frameIndex) && system_.appendFrameTime(frame.time);
    if (!ok)
        error_ = growthFailure(particles, frame.timestep);
    return ok;
}

void DumpStore::nameNewParticles(const DumpFrame& frame)
{
    for (int k = 0; k < frame.count; ++k) {
        const int c = columns_[static_cast<std::size_t>(k)];
        if (c < firstNew_)
            continue;
        const float* row = frame.rows.data() + static_cast<std::size_t>(k) * kDumpRowWidth;
        ParticleRecord& r = system_.record(c);
        r.id = frame.ids[static_cast<std::size_t>(k)];
        if (frame.radii)
            r.radius = row[kDumpRadius];
        if (frame.types)
            r.type = typeNumber(row[kDumpType]);
    }
}

void storeDumpRow(const FrameArrays& a, int column, const float* row)
{
    a.positions[column] = Vec3{row[kDumpX], row[kDumpX + 1], row[kDumpX + 2]};
    std::memcpy(a.orientations + 4 * column, row + kDumpQuat, 4 * sizeof(float));
    a.velocities[column] = Vec3{row[kDumpVelocity], row[kDumpVelocity + 1], row[kDumpVelocity + 2]};
    a.angularVelocities[column] = Vec3{row[kDumpOmega], row[kDumpOmega + 1], row[kDumpOmega + 2]};
    a.present[column] = 1;
}

void DumpStore::commit(const DumpFrame& frame, int frameIndex)
{
    FrameArrays a = system_.frameStore()->arrays(frameIndex);
    DataMaximaTally tally;
    for (int k = 0; k < frame.count; ++k) {
        const int c = columns_[static_cast<std::size_t>(k)];
        storeDumpRow(a, c, frame.rows.data() + static_cast<std::size_t>(k) * kDumpRowWidth);
        tally.raise(a.positions[c], a.velocities[c], a.angularVelocities[c]);
    }
    raiseDataMaxima(tally);
}

bool DumpStore::store(const DumpFrame& frame)
{
    if (!assignColumns(frame))
        return false;
    // The run's first frame with atoms is measured before any picture shows
    // it, so marker crosses start at the run's own size.
    const bool measure = !measured_ && frame.count > 0;
    const double spacing =
        measure ? typicalSpacing(frame.rows.data(), static_cast<std::size_t>(frame.count), kDumpRowWidth) : 0;
    std::lock_guard<DataLock> hold(lock_);
    const int frameIndex = system_.frameCount();
    if (!makeRoom(frame, particles_))
        return false;
    nameNewParticles(frame);
    commit(frame, frameIndex);
    for (int i = 0; i < particles_; ++i)
        system_.record(i).frameCount.store(frameIndex + 1, std::memory_order_release);
    if (measure)
        system_.setParticleSpacing(spacing);
    measured_ = measured_ || measure;
    if (stored_ == 0) {
        system_.setMissingQuantities(frame.missing);
        system_.setFrameTimeUnit(unit_);
    }
    system_.notePresentCount(frame.count);
    system_.setRadiiGiven(system_.radiiGiven() || frame.radii);
    system_.setIdsGiven(true);
    system_.setFrameCount(frameIndex + 1);
    ++stored_;
    return true;
}

bool DumpStore::openKept(const KeptDump& kept, const std::vector<double>& times)
{
    const int n = static_cast<int>(kept.ids.size());
    const int frames = static_cast<int>(times.size());
    {
        std::unique_lock<std::shared_mutex> writing(ids_->mutex);
        for (int i = 0; i < n; ++i)
            ids_->add(kept.ids[static_cast<std::size_t>(i)], i);
    }
    particles_ = n;
    std::lock_guard<DataLock> hold(lock_);
    error_ = streamingBudgetRefusal(n, true);
    if (!error_.empty())
        return false;
    error_ = "Not enough memory for the frames of " + std::to_string(n) + " particles";
    if (!createStore(n) || !system_.frameStore()->streamAll(frames))
        return false;
    for (double time : times)
        if (!system_.appendFrameTime(time))
            return false;
    for (int i = 0; i < n; ++i) {
        ParticleRecord& r = system_.record(i);
        r.id = kept.ids[static_cast<std::size_t>(i)];
        r.type = kept.types[static_cast<std::size_t>(i)];
        r.radius = kept.radii[static_cast<std::size_t>(i)];
        r.frameCount.store(frames, std::memory_order_release);
    }
    for (int f = 0; f < frames; ++f) {
        const DumpFrameEntry& entry = index_->entries[static_cast<std::size_t>(f)];
        system_.notePresentCount(entry.count);
        system_.setRadiiGiven(system_.radiiGiven() || entry.columns->radii);
    }
    system_.setIdsGiven(true);
    system_.setMissingQuantities(missingDumpQuantities(*index_->entries[0].columns));
    system_.setFrameTimeUnit(unit_);
    system_.setFrameCount(frames);
    error_.clear();
    stored_ = frames;
    return true;
}

void DumpStore::finish()
{
    std::lock_guard<DataLock> hold(lock_);
    if (system_.frameStore() && system_.frameStore()->hasPresence())
        system_.frameStore()->shrinkToFit();
}
