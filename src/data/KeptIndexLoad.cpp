// A load's use of the kept index: opening a run from it, and keeping the
// index of a whole parse for the next load.

#include "data/DataMaxima.h"
#include "data/KeptIndex.h"
#include "data/ParticleDataReader.h"
#include "data/ParticleSystem.h"

#include <filesystem>
#include <mutex>

ParticleDataReader::KeptOutcome ParticleDataReader::openFromKeptIndex(ParticleSystem& system, const std::string& name)
{
    bool fresh;
    {
        std::lock_guard<DataLock> hold(dataLock);
        fresh = system.particleCount() <= 0;
    }
    keepWanted_ = KeptIndex::wanted() && fresh && canKeepIndex();
    if (KeptIndex::wanted() && fresh && !canKeepIndex())
        addNotice("Its index is not kept: only runs read from a file are indexed.");
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(name, error).string();
    FileIdentity now;
    if (!keepWanted_ || error || !fileIdentity(absolute, now))
        return KeptOutcome::NotUsed;
    KeptRun run;
    std::string why;
    switch (KeptIndex::read(absolute, now, run, why)) {
    case KeptIndex::Found::Usable:
        if (run.gzip == inflates())
            break;
        addNotice(std::string("Its kept index was damaged (") +
                  (run.gzip ? "it is of a gzip file" : "it has no access points") +
                  "): the file was read again and its index rebuilt.");
        return KeptOutcome::NotUsed;
    case KeptIndex::Found::Absent: return KeptOutcome::NotUsed;
    case KeptIndex::Found::Damaged:
        addNotice("Its kept index was damaged (" + why + "): the file was read again and its index rebuilt.");
        return KeptOutcome::NotUsed;
    case KeptIndex::Found::OtherFile:
        addNotice("Its kept index was out of date (" + why + "): the file was read again and its index rebuilt.");
        return KeptOutcome::NotUsed;
    }
    if (!openKeptRun(system, run))
        return KeptOutcome::Failed;
    addNotice("Opened from its kept index: frames are read from the file as they are shown.");
    report(LoadPhase::FrameCommitted, system.frameCount());
    return KeptOutcome::Opened;
}

// The run as the whole parse left it, with no frame in memory yet.
bool ParticleDataReader::openKeptRun(ParticleSystem& system, const KeptRun& run)
{
    const int n = run.index->particles;
    const int frames = run.index->frames();
    std::lock_guard<DataLock> hold(dataLock);
    const std::string refusal = budgetRefusal(n);
    if (!refusal.empty())
        return fail(refusal);
    if (!createParticles(system, n))
        return fail("Not enough memory for " + std::to_string(n) + " particles");
    FrameStore* store = system.frameStore();
    openingKept_ = true;
    allowStreaming(*store, run.index);
    openingKept_ = false;
    if (!store->streamAll(frames))
        return fail("Not enough memory for the frames of " + std::to_string(n) + " particles");
    for (double time : run.times)
        if (!system.appendFrameTime(time))
            return fail("Not enough memory for the frame times");
    for (int i = 0; i < n; ++i)
        system.record(i).frameCount.store(frames, std::memory_order_release);
    system.setParticleSpacing(run.particleSpacing);
    resetDataMaxima();
    dataMaxFieldVector = 0.0f;
    raiseDataMaxima(DataMaximaTally{run.maxPosition, run.maxVelocity, run.maxRotVelocity});
    system.setFrameCount(frames);
    return true;
}

void ParticleDataReader::keepIndex(ParticleSystem& system)
{
    if (!keepWanted_ || !wholeFile_ || !index_)
        return;
    KeptRun run;
    run.index = index_;
    FileIdentity now;
    if (!fileIdentity(index_->fileName, now) || !(now == index_->identity)) {
        addNotice("The file changed while it was read: its index is not kept.");
        return;
    }
    {
        std::lock_guard<DataLock> hold(dataLock);
        for (int f = 0; f < system.frameCount(); ++f)
            run.times.push_back(system.frameTime(f));
        run.particleSpacing = system.particleSpacing();
    }
    run.maxPosition = dataMaxPosition.load();
    run.maxVelocity = dataMaxVelocity.load();
    run.maxRotVelocity = dataMaxRotVelocity.load();
    run.gzip = inflates();
    run.textLength = textLength();
    std::string error;
    if (run.times.size() != static_cast<std::size_t>(index_->frames()))
        return;
    if (KeptIndex::write(run, error))
        addNotice("Its index is kept for the next load.");
    else
        addNotice("Its index could not be kept: " + error + ".");
}
