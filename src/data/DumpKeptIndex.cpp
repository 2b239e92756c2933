// A dump load's use of the kept index: opening a run from it, and keeping
// the index of a whole parse for the next load.

#include "data/DumpFrameSource.h"
#include "data/DumpReader.h"
#include "data/KeptIndex.h"
#include "data/ParticleSystem.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <unordered_set>

namespace {

// A run of several files is as its files are together: their total size
// and the latest time one changed.
FileIdentity runIdentity(const std::vector<IndexedFile>& files)
{
    // Files of 100 and 200 bytes changed at times 5 and 9 give size 300 and time 9. Different sets
    // of files can give the same result, so sameFiles() compares them one by one.
    FileIdentity run;
    for (const IndexedFile& file : files) {
        run.size += file.identity.size;
        run.modifiedNs = std::max(run.modifiedNs, file.identity.modifiedNs);
    }
    return run;
}

bool sameFiles(const std::vector<IndexedFile>& a, const std::vector<IndexedFile>& b)
{
    // Order and number count too, since entries refer to their file by its position in the list.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const IndexedFile& x, const IndexedFile& y) {
        return x.name == y.name && x.identity == y.identity;
    });
}

// A file that can no longer be looked at counts as changed.
bool unchanged(const std::vector<IndexedFile>& files)
{
    return std::all_of(files.begin(), files.end(), [](const IndexedFile& file) {
        FileIdentity now;
        return fileIdentity(file.name, now) && now == file.identity;
    });
}

std::string absoluteName(const std::string& name)
{
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(name, error).string();
    return error ? std::string() : absolute;
}

}  // namespace

// NotUsed is returned only before the store is touched, so the caller can go on to parse the files
// as usual. Once the store has been asked to open the kept run, a failure ends the load.
DumpReader::KeptOutcome DumpReader::openFromKeptDump(ParticleSystem& system, const std::string& name,
                                                     const std::vector<std::string>& files, DumpStore& store)
{
    const std::string absolute = absoluteName(name);
    KeptRun run;
    if (!keepsIndex() || absolute.empty() || !findKeptRun(absolute, runIdentity(*index_->files), true, run))
        return KeptOutcome::NotUsed;
    std::shared_ptr<DumpIndex> kept = run.dump->index;
    if (!sameFiles(*kept->files, *index_->files) || run.gzip != (index_->gzipFiles != nullptr)) {
        addNotice("Its kept index was out of date (its files changed since): the file was read again and its index "
                  "rebuilt.");
        return KeptOutcome::NotUsed;
    }
    kept->readTextOfFiles();
    kept->runName = absolute;
    const std::unordered_set<std::int64_t> ids(run.dump->ids.begin(), run.dump->ids.end());
    std::string why;
    // Only the first and last frames are tried, which keeps opening quick however long the run. A
    // run of one frame checks it twice, and an empty run checks none.
    for (int frame : {0, kept->frames() - 1})
        if (kept->frames() > 0 && !dumpEntryReads(*kept, frame, ids, why)) {
            addNotice("Its kept index was damaged (" + why + "): the file was read again and its index rebuilt.");
            return KeptOutcome::NotUsed;
        }
    std::vector<double> times;
    // Times are worked out anew from the timesteps, as the timestep size may differ from that of
    // the load that kept the index: step 2000 gives 10 at size 0.005, but 2000 when no size is
    // set.
    for (int f = 0; f < kept->frames(); ++f)
        times.push_back(frameTime(kept->entries[static_cast<std::size_t>(f)].timestep));
    store.streamFrom(kept);
    if (!store.openKept(*run.dump, times)) {
        fail(store.error());
        return KeptOutcome::Failed;
    }
    skipped_ = run.dump->skipped;
    // One flag for each file of this load, because noteSkipped() looks them up by file position.
    skipped_.resize(files.size(), false);
    // The kept index replaces the one startIndex() made only after the store has opened.
    index_ = kept;
    {
        std::lock_guard<DataLock> hold(dataLock);
        system.setParticleSpacing(run.particleSpacing);
    }
    takeKeptMaxima(run);
    streams_.store(true, std::memory_order_release);
    noteOpenedFromKeptIndex(system);
    return KeptOutcome::Opened;
}

void DumpReader::keepDumpIndex(ParticleSystem& system, const std::string& name)
{
    // There is no index when frames were added to a run already loaded, or when startIndex()
    // turned the files down.
    if (!keepsIndex() || !index_)
        return;
    // The identities were taken before parsing began, so a file written to meanwhile may not match
    // the offsets recorded from it.
    if (!unchanged(*index_->files)) {
        addNotice("The file changed while it was read: its index is not kept.");
        return;
    }
    KeptRun run;
    run.index->fileName = absoluteName(name);
    if (run.index->fileName.empty()) {
        addNotice("Its index could not be kept: the run's absolute name cannot be told.");
        return;
    }
    run.index->identity = runIdentity(*index_->files);
    run.gzip = index_->gzipFiles != nullptr;
    run.dump = std::make_shared<KeptDump>();
    KeptDump& dump = *run.dump;
    // The index is shared, not copied.
    dump.index = index_;
    dump.skipped = skipped_;
    {
        std::lock_guard<DataLock> hold(dataLock);
        if (system.particleCount() <= 0) {
            addNotice("Its index is not kept: the run holds no particles.");
            return;
        }
        // The three lists run in parallel: position i in each is particle i. The lock is held
        // throughout so that they describe one state of the system.
        for (int i = 0; i < system.particleCount(); ++i) {
            const ParticleRecord& r = system.record(i);
            dump.ids.push_back(r.id);
            dump.types.push_back(r.type);
            dump.radii.push_back(r.radius);
        }
        run.particleSpacing = system.particleSpacing();
    }
    // Called after the block above has released the data lock.
    keepRun(run);
}
