// A load's use of the kept index: opening a run from it, and keeping the
// index of a whole parse for the next load.

#include "data/DataMaxima.h"
#include "data/GzipRandomAccess.h"
#include "data/KeptIndex.h"
#include "data/ParticleDataReader.h"
#include "data/ParticleSystem.h"
#include "data/TextFrameSource.h"

#include <filesystem>
#include <mutex>

// keepWanted_ set here gates both ends: openFromKeptIndex looks for an index, and keepIndex writes
// one, only when it is true. Frames added to a run that already has particles are not fresh, so
// they do neither, and without a notice.
void ParticleDataReader::decideKeeping(bool fresh)
{
    keepWanted_ = KeptIndex::wanted() && fresh && canKeepIndex();
    if (KeptIndex::wanted() && fresh && !canKeepIndex())
        addNotice("Its index is not kept: " + whyNoIndexKept() + ".");
}

bool ParticleDataReader::findKeptRun(const std::string& absoluteName, const FileIdentity& now, bool dump, KeptRun& run)
{
    std::string why;
    switch (KeptIndex::read(absoluteName, now, run, why)) {
    case KeptIndex::Found::Usable:
        // An index that reads well must also fit this reader. A dump's index offered to a text
        // load is turned down here, and so is a plain file's index when this reader inflates. For
        // dumps the gzip comparison is skipped.
        if ((run.dump != nullptr) != dump)
            why = run.dump ? "it is of a dump" : "it is not of a dump";
        else if (run.gzip != inflates() && !dump)
            why = run.gzip ? "it is of a gzip file" : "it has no access points";
        else
            return true;
        // A mismatch leaves the reason in why and is then reported as damage.
        [[fallthrough]];
    case KeptIndex::Found::Damaged:
        addNotice("Its kept index was damaged (" + why + "): the file was read again and its index rebuilt.");
        return false;
    case KeptIndex::Found::Absent: return false;
    case KeptIndex::Found::OtherFile:
        addNotice("Its kept index was out of date (" + why + "): the file was read again and its index rebuilt.");
        return false;
    case KeptIndex::Found::Untrusted:
        addNotice("Its kept index was passed over (" + why + "): the file was read again.");
        return false;
    }
    return false;
}

void ParticleDataReader::takeKeptMaxima(const KeptRun& run)
{
    // No frame is parsed on this path, so the maxima that keepRun stored are put back instead. The
    // field vector maximum is not among them and starts at zero, as in a whole parse.
    resetDataMaxima();
    dataMaxFieldVector = 0.0f;
    raiseDataMaxima(DataMaximaTally{run.maxPosition, run.maxVelocity, run.maxRotVelocity});
}

void ParticleDataReader::noteOpenedFromKeptIndex(ParticleSystem& system)
{
    addNotice("Opened from its kept index: frames are read from the file as they are shown.");
    report(LoadPhase::FrameCommitted, system.frameCount());
}

void ParticleDataReader::keepRun(KeptRun& run)
{
    run.maxPosition = dataMaxPosition.load();
    run.maxVelocity = dataMaxVelocity.load();
    run.maxRotVelocity = dataMaxRotVelocity.load();
    std::string error;
    // A failed write costs a notice only; the load itself stands.
    if (KeptIndex::write(run, error))
        addNotice("Its index is kept for the next load.");
    else
        addNotice("Its index could not be kept: " + error + ".");
}

// NotUsed leaves the system as it was, so parseDataFile goes on with a whole parse of the file it
// has open. Failed comes only from openKeptRun, where fail has already set the message and closed
// the input, and it ends the load.
ParticleDataReader::KeptOutcome ParticleDataReader::openFromKeptIndex(ParticleSystem& system, const std::string& name)
{
    bool fresh;
    {
        std::lock_guard<DataLock> hold(dataLock);
        fresh = system.particleCount() <= 0;
    }
    decideKeeping(fresh);
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(name, error).string();
    FileIdentity now;
    KeptRun run;
    // The order matters: an unwanted index is never looked up, and the path is used only once
    // absolute has reported no error.
    if (!keepWanted_ || error || !fileIdentity(absolute, now) || !findKeptRun(absolute, now, false, run))
        return KeptOutcome::NotUsed;
    std::string why;
    if (!keptFramesRead(run, why)) {
        addNotice("Its kept index was damaged (" + why + "): the file was read again and its index rebuilt.");
        return KeptOutcome::NotUsed;
    }
    if (!openKeptRun(system, run))
        return KeptOutcome::Failed;
    noteOpenedFromKeptIndex(system);
    return KeptOutcome::Opened;
}

// The first and last frames read as the index says (header and particle
// lines where it puts them), before anything is made for its particles: an
// index can be sound in itself and still lie about the file.
bool ParticleDataReader::keptFramesRead(const KeptRun& run, std::string& why)
{
    std::unique_ptr<TextBytes> bytes;
    if (run.gzip)
        bytes = std::make_unique<GzipRandomAccess>(run.index);
    else
        bytes = std::make_unique<PlainFileBytes>(
            std::make_shared<const std::vector<IndexedFile>>(1, IndexedFile{run.index->fileName, run.index->identity}));
    TextFrameSource source(run.index, lineLimit(), std::move(bytes));
    // With 5 frames this reads frames 0 and 4; with one frame it reads frame 0 twice. Messages
    // count from 1.
    for (int frame : {0, run.index->frames() - 1}) {
        const int lines = source.linesOf(frame, why);
        // Here why is passed on as linesOf left it; a wrong line count gets its reason below.
        if (lines == -2)
            return false;
        if (lines != run.index->particles) {
            why = "frame " + std::to_string(frame + 1) + " does not read as it says";
            return false;
        }
    }
    return true;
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
    // Raised for this one call and lowered before any return can leave it set.
    openingKept_ = true;
    allowStreaming(*store, run.index);
    openingKept_ = false;
    if (!store->streamAll(frames))
        return fail("Not enough memory for the frames of " + std::to_string(n) + " particles");
    for (double time : run.times)
        if (!system.appendFrameTime(time))
            return fail("Not enough memory for the frame times");
    // The release store matches the one in readFramesParallel: a thread that sees the count by an
    // acquire load also sees what was written before it.
    for (int i = 0; i < n; ++i)
        system.record(i).frameCount.store(frames, std::memory_order_release);
    system.setParticleSpacing(run.particleSpacing);
    takeKeptMaxima(run);
    // Set after the times, the record counts and the spacing, as storeFrame does, so the count
    // never runs ahead of them.
    system.setFrameCount(frames);
    return true;
}

void ParticleDataReader::keepIndex(ParticleSystem& system)
{
    // wholeFile_ becomes true only when readFramesParallel reaches the end without a stop, and
    // index_ is null when startIndex could not index the file. A cancelled load therefore keeps
    // nothing.
    if (!keepWanted_ || !wholeFile_ || !index_)
        return;
    KeptRun run;
    run.index = index_;
    FileIdentity now;
    // The identity was taken before the frames were parsed. If it differs now, the spans may point
    // into other bytes.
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
    run.gzip = inflates();
    run.textLength = textLength();
    // One time per indexed frame is required: 100 times against 99 spans write nothing.
    if (run.times.size() == static_cast<std::size_t>(index_->frames()))
        keepRun(run);
}
