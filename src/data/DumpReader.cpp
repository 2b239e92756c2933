#include "data/DumpReader.h"

#include "data/DataMaxima.h"
#include "data/FilePattern.h"
#include "data/GzipRandomAccess.h"
#include "data/KeptIndex.h"
#include "data/MemoryBudget.h"
#include "data/NumberParse.h"
#include "data/ParticleSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>

namespace {
// Batches of at least this many atoms are parsed on two threads.
constexpr int kParallelAtoms = 8192;
// Atom lines gathered and parsed at a time: enough to share between two
// threads, little memory for a copy of their text (a few MB).
constexpr int kAtomBatch = 16384;

bool startsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

std::string shortName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// The file's name in quotes, to start a message with.
std::string inQuotes(const std::string& path)
{
    std::string text = "\"";
    text += shortName(path);
    text += '"';
    return text;
}
}  // namespace

DumpReader::~DumpReader()
{
    // The job uses this reader's members: it must end before they go.
    abandonJob();
}

bool DumpReader::parseFailure(std::string text)
{
    parseError_ = std::move(text);
    return false;
}

DumpReader::FileResult DumpReader::failedWith(std::string text)
{
    parseError_ = std::move(text);
    return FileResult::Failed;
}

std::string DumpReader::where(const Header& header) const
{
    return "timestep " + std::to_string(header.timestep) + " of " + inQuotes(file_);
}

double DumpReader::frameTime(std::int64_t timestep) const
{
    return timestepSize > 0 ? static_cast<double>(timestep) * timestepSize : static_cast<double>(timestep);
}

bool DumpReader::readNumberLine(const std::string& what, const Header& header, std::int64_t& value)
{
    readLine();
    const char* p = line.data();
    if (atEnd() || isDumpItem(line) || !parseInteger(p, p + line.size(), value))
        return parseFailure("No number after \"ITEM: " + what + "\" (" + where(header) + ")");
    readLine();
    return true;
}

bool DumpReader::readBox(std::string_view item, Header& header)
{
    const bool tilt = item.find("xy") != std::string_view::npos;
    for (int axis = 0; axis < 3; ++axis) {
        readLine();
        if (atEnd() || isDumpItem(line))
            return parseFailure("The box of " + where(header) + " has fewer than three lines");
        // "nan" or "inf" would read as 0 and place every scaled atom wrongly.
        if (!boxLineIsNumbers(line, tilt ? 3 : 2))
            return parseFailure("The box of " + where(header) + " is not a finite number");
        readBoxLine(line, axis, tilt, header.box);
    }
    readLine();
    return true;
}

bool DumpReader::parseAtom(std::string_view text, const DumpColumns& columns, const Header& header, int k,
                           DumpFrame& frame, std::string& error) const
{
    std::int64_t id = 0;
    float* row = frame.rows.data() + static_cast<std::size_t>(k) * kDumpRowWidth;
    switch (parseDumpAtom(text, columns, header.box, k, row, id)) {
    case DumpAtomFault::NoId:
        error = "Atom line " + std::to_string(k + 1) + " of " + where(header) + " has no whole-number id";
        return false;
    case DumpAtomFault::NegativeRadius:
        error = "Atom id " + std::to_string(id) + " has a negative radius in " + where(header);
        return false;
    case DumpAtomFault::InfiniteRadius:
        error = "Atom id " + std::to_string(id) + " has a radius that is not a finite number in " + where(header);
        return false;
    case DumpAtomFault::None: break;
    }
    frame.ids[static_cast<std::size_t>(k)] = id;
    return true;
}

// Copies up to `count` atom lines, the frame's from `first` on, up to the
// first that cannot be one (the input ends, a line is too long, an item
// starts early: `problem` says which), so that they can be parsed on two
// threads. Returns how many.
int DumpReader::gatherAtomLines(const Header& header, int first, int count, std::string& problem)
{
    const int atoms = static_cast<int>(header.atoms);
    atomText_.clear();
    atomStarts_.assign(1, 0);
    for (int k = first; k < first + count; ++k) {
        if (atEnd()) {
            problem = inQuotes(file_) + " ends inside timestep " + std::to_string(header.timestep) + " (" +
                std::to_string(k) + " of " + std::to_string(atoms) + " atoms)";
            return k - first;
        }
        if (lineCut()) {
            problem =
                "A line of " + where(header) + " is longer than " + std::to_string(kDumpLineLimit) + " characters";
            return k - first;
        }
        if (isDumpItem(line)) {
            problem = where(header) + " has " + std::to_string(k) + " atom lines, not the " + std::to_string(atoms) +
                " that NUMBER OF ATOMS says";
            return k - first;
        }
        if (k == 0)
            atomSpan_.start = lineOffset();
        atomSpan_.end = lineOffset() + line.size();
        atomText_.insert(atomText_.end(), line.begin(), line.end());
        atomStarts_.push_back(atomText_.size());
        readLine();
    }
    return count;
}

// Parses the frame's atoms [first, last), gathered from atom `base` on; the
// index of the first that fails (with `error`), or `last`.
int DumpReader::parseAtomRange(const DumpColumns& columns, const Header& header, int base, int first, int last,
                               DumpFrame& frame, std::string& error) const
{
    for (int k = first; k < last; ++k) {
        const std::size_t at = static_cast<std::size_t>(k - base);
        const std::string_view text(atomText_.data() + atomStarts_[at], atomStarts_[at + 1] - atomStarts_[at]);
        if (!parseAtom(text, columns, header, k, frame, error))
            return k;
    }
    return last;
}

// Parses the frame's gathered atoms [first, last): a large batch half on a
// helper thread. The first failing line in the file's order is the one
// reported, as a serial parse would.
bool DumpReader::parseGathered(const DumpColumns& columns, const Header& header, int first, int last, DumpFrame& frame)
{
    const int middle = last - first >= kParallelAtoms ? first + (last - first) / 2 : last;
    std::string lowError, highError;
    int highBad = last;
    std::thread helper;
    if (middle < last) {
        try {
            helper =
                std::thread([&] { highBad = parseAtomRange(columns, header, first, middle, last, frame, highError); });
        } catch (const std::system_error&) {
            // No helper to be had: this thread parses both halves.
        }
    }
    const int lowBad = parseAtomRange(columns, header, first, first, middle, frame, lowError);
    if (helper.joinable())
        helper.join();
    else if (middle < last && lowBad == middle)
        highBad = parseAtomRange(columns, header, first, middle, last, frame, highError);
    if (lowBad < middle)
        return parseFailure(lowError);
    if (highBad < last)
        return parseFailure(highError);
    return true;
}

// The frame's atom lines, gathered and parsed a batch at a time, so that
// a frame of millions of atoms holds no copy of its text.
bool DumpReader::readAtomLines(const DumpColumns& columns, const Header& header, DumpFrame& frame)
{
    const int atoms = static_cast<int>(header.atoms);
    atomSpan_ = FrameSpan{0, 0, fileNumber_};
    std::string problem;
    int done = 0;
    readLine();
    while (done < atoms && problem.empty()) {
        const int lines = gatherAtomLines(header, done, std::min(atoms - done, kAtomBatch), problem);
        frame.ids.resize(static_cast<std::size_t>(done + lines));
        frame.rows.resize(static_cast<std::size_t>(done + lines) * kDumpRowWidth);
        if (!parseGathered(columns, header, done, done + lines, frame))
            return false;
        done += lines;
    }
    if (!problem.empty())
        return parseFailure(problem);
    frame.count = atoms;
    return true;
}

DumpReader::FileResult DumpReader::readAtoms(std::string_view names, const Header& header, Pipe& pipe,
                                             const std::function<bool(DumpFrame*)>& publish)
{
    DumpColumns columns;
    std::string error;
    if (!header.timestepSeen || header.atoms < 0)
        return failedWith("\"ITEM: ATOMS\" before TIMESTEP and NUMBER OF ATOMS in " + inQuotes(file_));
    if (!mapDumpColumns(names, columns, error))
        return failedWith("In " + where(header) + ", " + error);
    DumpFrame* frame = pipe.takeEmpty();
    if (!frame)
        return FileResult::Stopped;
    frame->timestep = header.timestep;
    frame->time = frameTime(header.timestep);
    frame->radii = columns.radii;
    frame->types = columns.types;
    frame->missing = missingDumpQuantities(columns);
    frame->count = 0;
    bool read;
    try {
        read = readAtomLines(columns, header, *frame);
    } catch (const std::bad_alloc&) {
        read = parseFailure("Not enough memory for " + where(header));
    }
    if (read && index_ && index_->frames() == 0) {
        const std::string refusal = streamingBudgetRefusal(frame->count, true);
        read = refusal.empty() || parseFailure(refusal);
        projectPoints(frame->count);
    }
    if (read && index_ && !indexFrame(names, columns, header, frame->count))
        read = parseFailure("Not enough memory to index " + where(header));
    if (!read) {
        pipe.recycle(frame);
        return FileResult::Failed;
    }
    afterAtoms_ = true;
    return publish(frame) ? FileResult::Done : FileResult::Stopped;
}

// One "ITEM:" section, starting at its line; leaves the next line current.
DumpReader::FileResult DumpReader::readItem(const std::string& file, Header& header, Pipe& pipe,
                                            const std::function<bool(DumpFrame*)>& publish)
{
    const std::string_view item = dumpItemName(line);
    const bool atoms = afterAtoms_;
    afterAtoms_ = false;
    if (lineCut())
        return failedWith("A header line of " + inQuotes(file) + " is longer than " + std::to_string(kDumpLineLimit) +
                          " characters");
    if (!isDumpItem(line)) {
        if (atoms)
            return failedWith(where(header) + " has more atom lines than the " + std::to_string(header.atoms) +
                              " that NUMBER OF ATOMS says");
        return failedWith("Unexpected line in " + where(header) + ": \"" + std::string(line.substr(0, 40)) + "\"");
    }
    if (startsWith(item, "TIMESTEP")) {
        header = Header{};
        header.timestepSeen = readNumberLine("TIMESTEP", header, header.timestep);
        return header.timestepSeen ? FileResult::Done : FileResult::Failed;
    }
    if (startsWith(item, "NUMBER OF ATOMS")) {
        if (!readNumberLine("NUMBER OF ATOMS", header, header.atoms))
            return FileResult::Failed;
        if (header.atoms < 0 || header.atoms > INT_MAX)
            return failedWith("NUMBER OF ATOMS " + std::to_string(header.atoms) + " in " + where(header) +
                              " is out of range");
        return FileResult::Done;
    }
    if (startsWith(item, "BOX BOUNDS"))
        return readBox(item, header) ? FileResult::Done : FileResult::Failed;
    if (startsWith(item, "ATOMS"))
        return readAtoms(item.substr(5), header, pipe, publish);
    // Sections we do not use (UNITS, TIME, ...): skipped to the next item.
    do
        readLine();
    while (!atEnd() && !lineCut() && !isDumpItem(line));
    return FileResult::Done;
}

// The frame's entry, ahead of the frame: a frame stored can be read back.
bool DumpReader::indexFrame(std::string_view names, const DumpColumns& columns, const Header& header, int atoms)
{
    if (!columns_ || names != columnNames_) {
        columns_ = std::make_shared<const DumpColumns>(columns);
        columnNames_ = names;
    }
    DumpFrameEntry entry;
    entry.atoms = atomSpan_;
    entry.count = atoms;
    entry.timestep = header.timestep;
    entry.columns = columns_;
    entry.box = header.box;
    return index_->entries.push_back(entry);
}

// Access points become due once the run's text is projected to fill three
// quarters of the frames the budget holds, as for a run of our own format;
// the first frame tells the size of one.
void DumpReader::projectPoints(int atoms)
{
    if (filePoints_.empty() || atoms <= 0)
        return;
    const std::uint64_t fixed = particleBytes(atoms);
    const std::uint64_t budget = MemoryBudget::bytes();
    const double framesFit = budget > fixed
        ? static_cast<double>(budget - fixed) / (static_cast<double>(atoms) * (FrameStore::kFloatsPerParticle * 4 + 1))
        : 0.0;
    const double frameText = static_cast<double>(atomSpan_.end - atomSpan_.start + 1);
    pointsDueAbove(static_cast<std::uint64_t>(std::max(1.0, 0.75 * framesFit * frameText)));
}

// Each gzip file of the run gets an index of its own for its access points.
void DumpReader::indexGzipFiles(DumpIndex& index)
{
    auto gzipFiles = std::make_shared<GzipFiles>();
    for (const IndexedFile& file : *index.files) {
        auto points = std::make_shared<FrameIndex>();
        points->fileName = file.name;
        points->identity = file.identity;
        filePoints_.push_back(points);
        gzipFiles->push_back(std::move(points));
    }
    index.gzipFiles = std::move(gzipFiles);
}

// A fresh load (of files by absolute names: the working folder may change
// while the run is viewed) is indexed as it is read; no files, no index.
// A run that mixes plain and gzip files is not indexed: it loads whole.
void DumpReader::startIndex(const std::vector<std::string>& files)
{
    index_.reset();
    columns_.reset();
    filePoints_.clear();
    runBytes_ = 0;
    noIndexWhy_ = "a file of it cannot be looked at or is empty";
    if (files.empty())
        return;
    auto list = std::make_shared<std::vector<IndexedFile>>();
    std::size_t gzipFiles = 0;
    for (const std::string& name : files) {
        IndexedFile file;
        std::error_code error;
        file.name = std::filesystem::absolute(name, error).string();
        if (error || !fileIdentity(file.name, file.identity) || file.identity.size == 0)
            return;
        gzipFiles += isGzipFile(file.name) ? 1 : 0;
        runBytes_ += file.identity.size;
        list->push_back(std::move(file));
    }
    if (gzipFiles != 0 && gzipFiles != list->size()) {
        noIndexWhy_ = "its files mix plain and gzip text";
        return;
    }
    auto index = std::make_shared<DumpIndex>();
    index->files = list;
    if (gzipFiles != 0)
        indexGzipFiles(*index);
    index->readTextOfFiles();
    index_ = std::move(index);
}

DumpReader::FileResult DumpReader::readFile(const std::string& file, Pipe& pipe,
                                            const std::function<bool(DumpFrame*)>& publish)
{
    file_ = file;
    afterAtoms_ = false;
    if (!open(file))
        return failedWith("Cannot open \"" + file + "\"");
    readLine();
    if (!isDumpItem(line))
        return FileResult::NotDump;
    Header header;
    while (!atEnd()) {
        FileResult r = readItem(file, header, pipe, publish);
        if (r != FileResult::Done)
            return r;
    }
    if (inputDamaged())
        return failedWith(inQuotes(file) + " is damaged after " + where(header));
    return finishPoints() ? FileResult::Done : FileResult::Stopped;
}

// Parses every file through a pipe: this thread parses, another stores.
// False when a file cannot be read or the load stopped; parseError_ and
// storeFailed_ say which.
bool DumpReader::readFiles(ParticleSystem& system, const std::vector<std::string>& files, DumpStore& store)
{
    Pipe pipe([](DumpFrame&) { return true; });
    auto storeNext = [&] {
        DumpFrame* f = pipe.takeFull();
        bool go = false;
        if (f) {
            try {
                go = store.store(*f);
            } catch (const std::bad_alloc&) {
                go = false;
            }
            storeFailed_ = storeFailed_ || !go;
            if (go) {
                // This thread is the one that makes the store: it may look at it unlocked.
                streams_.store(system.frameStore()->streaming() != nullptr, std::memory_order_release);
                report(LoadPhase::FrameCommitted, system.frameCount());
            }
            go = go && !stopWanted();
            pipe.recycle(f);
            if (!go)
                pipe.stop();
        }
        return go;
    };
    std::thread storer;
    try {
        storer = std::thread([&] {
            while (storeNext()) {}
        });
    } catch (const std::system_error&) {
        // No thread to be had: this one stores each frame after parsing it.
    }
    auto publish = [&](DumpFrame* frame) {
        pipe.publish(frame);
        return storer.joinable() || storeNext();
    };
    bool whole = true;
    std::vector<std::uint64_t> sizes;
    for (const std::string& file : files) {
        std::error_code unknown;
        sizes.push_back(std::filesystem::file_size(file, unknown));
        sizes.back() = unknown ? 0 : sizes.back();
    }
    filesBefore_ = 0;
    filesTotal_ = std::accumulate(sizes.begin(), sizes.end(), std::uint64_t(0));
    for (const std::string& file : files) {
        fileNumber_ = static_cast<std::uint32_t>(&file - files.data());
        if (fileNumber_ > 0) {
            setBytesRead(0);
            filesBefore_ += sizes[fileNumber_ - 1];
        }
        if (!filePoints_.empty()) {
            const std::uint64_t own = (*index_->files)[fileNumber_].identity.size;
            pointsOfNextStream(filePoints_[fileNumber_], runBytes_ - own);
        }
        FileResult r = readFile(file, pipe, publish);
        if (r == FileResult::Done && !pointsOfEarlierFiles())
            r = FileResult::Stopped;
        if (r == FileResult::NotDump && files.size() > 1)
            skipped_[fileNumber_] = true;
        else if (r == FileResult::NotDump)
            parseFailure(inQuotes(file) + " is not a dump file (it does not start with \"ITEM:\")");
        if (r == FileResult::Failed || r == FileResult::Stopped || (r == FileResult::NotDump && files.size() == 1)) {
            whole = false;
            break;
        }
    }
    pipe.close();
    if (storer.joinable())
        storer.join();
    return whole && !storeFailed_;
}

std::uint64_t DumpReader::progressBytes() const
{
    return filesBefore_.load() + bytesRead();
}

std::uint64_t DumpReader::progressSize() const
{
    return filesTotal_.load() > 0 ? filesTotal_.load() : fileSize();
}

// The gzip files read before the run turned out to stream (it outgrew what
// its first frames foretold) have no access points: they get them now,
// once, so that a far frame of theirs is not inflated from their start.
bool DumpReader::pointsOfEarlierFiles()
{
    if (filePoints_.empty() || pointsBackfilled_ || !runStreams())
        return true;
    pointsBackfilled_ = true;
    for (std::uint32_t f = 0; f < fileNumber_; ++f) {
        const IndexedFile& file = (*index_->files)[f];
        if (!skipped_[f] && filePoints_[f]->accessPoints.size() == 0 && !recordPointsOf(file.name, *filePoints_[f]))
            return false;
    }
    return true;
}

void DumpReader::noteSkipped(const std::vector<std::string>& files)
{
    std::string list;
    for (std::size_t f = 0; f < files.size(); ++f)
        if (skipped_[f])
            list += (list.empty() ? "" : ", ") + shortName(files[f]);
    if (!list.empty())
        addNotice("Skipped files that are no dumps: " + list + ".");
}

bool DumpReader::parseDataFile(ParticleSystem& system, const std::string& name)
{
    clearFailure();
    parseError_.clear();
    storeFailed_ = false;
    pointsBackfilled_ = false;
    std::vector<std::string> files{name};
    std::string error;
    if (isFilePattern(name) && !expandFilePattern(name, files, error))
        return fail(error);
    skipped_.assign(files.size(), false);
    report(LoadPhase::Counting, 0);
    resetDataMaxima();
    dataMaxFieldVector = 0.0f;
    streams_.store(false, std::memory_order_release);
    pointsDueAbove(0);
    DumpStore store(system, dataLock, timestepSize > 0 ? FrameTimeUnit::Second : FrameTimeUnit::Timestep);
    system.setSecondsPerStep(timestepSize);
    if (!store.continueRun())
        return fail("Only a run read from a dump can take more frames from a dump");
    bool fresh;
    {
        std::lock_guard<DataLock> hold(dataLock);
        if (system.particleCount() > 0 && system.frameStore()->streaming())
            return fail("Frames cannot be added to a run streamed from disk");
        fresh = system.particleCount() <= 0;
    }
    // Outside the lock: a pattern may name thousands of files to look at.
    startIndex(fresh ? files : std::vector<std::string>());
    if (index_) {
        std::error_code unknown;
        index_->runName = std::filesystem::absolute(name, unknown).string();
    }
    decideKeeping(fresh);
    switch (openFromKeptDump(system, name, files, store)) {
    case KeptOutcome::Opened: noteSkipped(files); return true;
    case KeptOutcome::Failed: return false;
    case KeptOutcome::NotUsed: break;
    }
    store.streamFrom(index_);
    const bool whole = readFiles(system, files, store);
    store.finish();
    if (storeFailed_)
        return fail(store.error().empty() ? "Not enough memory for the frames" : store.error());
    if (!parseError_.empty())
        return fail(parseError_);
    noteSkipped(files);
    close();
    if (whole)
        keepDumpIndex(system, name);
    return true;
}
