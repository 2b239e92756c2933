// Streaming benchmark: a run generated into a temporary folder (removed
// afterwards) and loaded through the program's loader with a memory budget
// far below its frame data, against floors measured in the same run:
// - the indexing load's rate (MB/s) against an in-memory load (granulux-inspect
//   with the default budget, in a child process) of ten frames of the same
//   particles;
// - playing forward and back (a consumer asking for each frame in turn and
//   reading every position, as drawing does, while the cache reads ahead)
//   against the reader alone: reading and parsing the frames one after another
//   on one thread, as a frame source does;
// - a jump to a frame not in memory against one frame's read by the reader
//   alone;
// - the process's peak resident memory against the budget.
// With --gzip the run is gzip (level 1): the indexing load is measured against
// a bare zlib and a bare ISA-L inflate of the file too, the reader alone
// inflates the frames one after another, and the access points are counted.
// With --dump the runs are LAMMPS dumps (ids in order in even frames, reversed
// in odd ones) and the reader alone is a dump frame source; with both, the
// dumps are gzip (level 1).

#include "InflateFloors.h"
#include "data/DataLock.h"
#include "data/DumpFrameSource.h"
#include "data/DumpReader.h"
#include "data/DumpStore.h"
#include "data/FrameCache.h"
#include "data/FramePass.h"
#include "data/GzParticleDataReader.h"
#include "data/GzipRandomAccess.h"
#include "data/MemoryBudget.h"
#include "data/ParticleSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    int particles = 1000000;
    int frames = 100;
    double budgetMB = 2048;
    bool gzip = false;
    std::string dir;
    bool dump = false;
};

double now()
{
    return floorNow();
}

// The folder the runs are written to; removed however the benchmark ends
// (a failed step exits), since at full size it holds gigabytes.
std::string g_runFolder;

void removeRunFolder()
{
    std::error_code error;
    fs::remove_all(g_runFolder, error);
}

bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--gzip") {
            o.gzip = true;
            continue;
        }
        if (a == "--dump") {
            o.dump = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        if (a == "-n")
            o.particles = std::atoi(argv[++i]);
        else if (a == "-f")
            o.frames = std::atoi(argv[++i]);
        else if (a == "--budget")
            o.budgetMB = std::atof(argv[++i]);
        else if (a == "--dir")
            o.dir = argv[++i];
        else
            return false;
    }
    return o.particles > 0 && o.frames > 2 && o.budgetMB > 0;
}

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench: failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Frames that fit the folder's free space with a margin of 10%; the text
// takes about 121 bytes a particle as granulux-gen writes it.
int framesThatFit(const Options& o)
{
    struct statvfs st {};
    if (statvfs(o.dir.c_str(), &st) != 0)
        return o.frames;
    const double free = static_cast<double>(st.f_bavail) * static_cast<double>(st.f_frsize) * 0.9;
    const double frameBytes = (o.dump ? 160.0 : 121.0) * o.particles;
    return static_cast<int>(std::min<double>(o.frames, free / frameBytes));
}

// The spans of every frame in the (inflated) text: from a line starting with
// '*' to the next one.
std::vector<FrameSpan> findFrames(const std::string& name)
{
    std::vector<FrameSpan> spans;
    gzFile in = gzopen(name.c_str(), "rb");
    std::vector<char> line(1 << 12);
    std::uint64_t at = 0;
    while (in && gzgets(in, line.data(), static_cast<int>(line.size()))) {
        const std::size_t length = std::strlen(line.data());
        if (line[0] == '*') {
            if (!spans.empty())
                spans.back().end = at;
            spans.push_back({at, 0});
        }
        at += length;
    }
    if (!spans.empty())
        spans.back().end = at;
    if (in)
        gzclose(in);
    return spans;
}

// The reader alone: every frame read (inflated on from the last) and parsed
// as a frame source does, one after another on this thread; seconds per frame.
double readerAlone(const std::string& name, const std::vector<FrameSpan>& spans, int particles, bool gzip)
{
    FrameStore* store = createFrameStore(particles);
    const FrameArrays a = store->arrays(0);
    auto index = std::make_shared<FrameIndex>();
    index->fileName = name;
    std::unique_ptr<TextBytes> bytes;
    if (gzip)
        bytes = std::make_unique<GzipRandomAccess>(index);
    else
        bytes = std::make_unique<PlainFileBytes>(
            std::make_shared<const std::vector<IndexedFile>>(1, IndexedFile{name, FileIdentity{}}));
    std::vector<char> text;
    std::string error;
    const double start = now();
    for (const FrameSpan& s : spans) {
        text.resize(static_cast<std::size_t>(s.end - s.start));
        if (!bytes->read(s.file, s.start, text.data(), text.size(), error)) {
            std::fprintf(stderr, "bench: %s\n", error.c_str());
            std::exit(1);
        }
        parseFrameText(std::string_view(text.data(), text.size()), true, ParticleDataReader::kLineLimit, a, particles);
        orientFrame(a, 0, particles, true);
    }
    const double perFrame = (now() - start) / static_cast<double>(spans.size());
    createFrameStore(0);
    return perFrame;
}

// A dump of the run, plain or gzip (level 1): particles oscillating and
// spinning, ids in order in even frames and reversed in odd ones.
void writeDump(const std::string& name, int particles, int frames, bool gzip)
{
    gzFile out = gzopen(name.c_str(), gzip ? "wb1" : "wbT");
    if (!out)
        std::exit(1);
    gzbuffer(out, 1 << 20);
    for (int f = 0; f < frames; ++f) {
        gzprintf(out, "ITEM: TIMESTEP\n%d\nITEM: NUMBER OF ATOMS\n%d\n", 1000 * f, particles);
        gzprintf(out, "ITEM: BOX BOUNDS pp pp pp\n0 1\n0 1\n0 1\n");
        gzprintf(out, "ITEM: ATOMS id x y z vx vy vz omegax omegay omegaz quatw quati quatj quatk radius\n");
        for (int k = 0; k < particles; ++k) {
            const int i = f % 2 ? particles - 1 - k : k;
            const double a = 0.001 * i + 0.1 * f;
            gzprintf(out, "%d %.6f %.6f %.6f %.5f %.5f %.5f %.4f %.4f %.4f %.6f %.6f 0 0 0.005\n", i + 1,
                     std::fmod(i * 0.6180339, 1.0), 0.5 + 0.1 * std::sin(a), std::fmod(i * 0.0001, 1.0), std::cos(a),
                     -std::sin(a), 0.01 * f, 1.0, 2.0, 3.0, std::cos(a), std::sin(a));
        }
    }
    gzclose(out);
}

// Where a dump's frames lie, as the load indexes them: each frame's atom
// lines, all `particles` of them, ids 1..particles in columns 0..particles-1.
// A gzip dump's frames are inflated on from the last read.
std::shared_ptr<DumpIndex> indexDump(const std::string& name, int particles, bool gzip)
{
    auto index = std::make_shared<DumpIndex>();
    auto files = std::make_shared<std::vector<IndexedFile>>(1);
    (*files)[0].name = fs::absolute(name).string();
    fileIdentity((*files)[0].name, (*files)[0].identity);
    index->files = files;
    if (gzip) {
        auto points = std::make_shared<FrameIndex>();
        points->fileName = (*files)[0].name;
        index->bytes = std::make_shared<GzipRandomAccess>(std::move(points));
    } else {
        index->bytes = std::make_shared<PlainFileBytes>(files);
    }
    gzFile in = gzopen(name.c_str(), "rb");
    std::vector<char> line(1 << 12);
    std::uint64_t at = 0;
    DumpFrameEntry entry;
    entry.count = particles;
    while (in && gzgets(in, line.data(), static_cast<int>(line.size()))) {
        const std::size_t length = std::strlen(line.data());
        const std::string_view text(line.data(), length);
        if (text.substr(0, 11) == "ITEM: ATOMS") {
            auto columns = std::make_shared<DumpColumns>();
            std::string error;
            mapDumpColumns(text.substr(11, length - 12), *columns, error);
            entry.columns = columns;
            entry.atoms.start = at + length;
        } else if (text.substr(0, 14) == "ITEM: TIMESTEP" && entry.columns) {
            entry.atoms.end = at - 1;
            index->entries.push_back(entry);
        }
        at += length;
    }
    entry.atoms.end = at - 1;
    index->entries.push_back(entry);
    if (in)
        gzclose(in);
    return index;
}

// Bytes of a dump's (inflated) text.
double dumpTextBytes(const std::string& name, int particles, bool gzip)
{
    const std::shared_ptr<DumpIndex> index = indexDump(name, particles, gzip);
    return static_cast<double>(index->entries[index->entries.size() - 1].atoms.end + 1);
}

// The reader alone for a dump: every frame read back by a dump frame
// source, one after another on this thread; seconds per frame.
double dumpReaderAlone(const std::string& name, int particles, bool gzip)
{
    const std::shared_ptr<DumpIndex> index = indexDump(name, particles, gzip);
    auto ids = std::make_shared<DumpIdMap>();
    for (int i = 0; i < particles; ++i)
        ids->add(i + 1, i);
    DumpFrameSource source(index, ids);
    FrameStore* store = createFrameStore(particles, true);
    const FrameArrays a = store->arrays(0);
    std::string error;
    const double start = now();
    for (int f = 0; f < index->frames(); ++f)
        if (!source.read(f, a, error)) {
            std::fprintf(stderr, "bench: %s\n", error.c_str());
            std::exit(1);
        }
    const double perFrame = (now() - start) / index->frames();
    createFrameStore(0);
    return perFrame;
}

// What drawing a frame reads: every position, under the data lock.
double touchFrame(ParticleSystem& system, DataLock& lock, int frame, int direction)
{
    std::lock_guard<DataLock> hold(lock);
    system.frameStore()->setPlayhead(frame, direction);
    const FrameArrays a = system.frameStore()->arrays(frame);
    double sum = 0;
    for (int i = 0; i < system.particleCount(); ++i)
        sum += a.positions[i].x;
    return sum;
}

// Waits until the read-ahead has stopped reading.
void settle(FrameCache& cache, double frameSeconds)
{
    std::uint64_t read = cache.framesRead();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::duration<double>(2 * frameSeconds + 0.05));
        if (cache.framesRead() == read)
            return;
        read = cache.framesRead();
    }
}

// Runs granulux-inspect on the file and takes the load time it prints.
double inMemorySeconds(const std::string& tool, const std::string& name)
{
    FILE* out = popen((tool + " '" + name + "' 2>&1").c_str(), "r");
    char line[512];
    double seconds = -1, rate = 0;
    while (out && std::fgets(line, sizeof line, out))
        std::sscanf(line, "Load time: %lf s, %lf MB/s", &seconds, &rate);
    if (out)
        pclose(out);
    return seconds;
}

double peakMB()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

struct Streamed {
    double indexSeconds = 0;
    double forwardPerFrame = 0;
    double backwardPerFrame = 0;
    double jumpMedian = 0;
    double passPerFrame = 0;
    // Frames the cache read during the pass: its read-ahead is left alone.
    std::uint64_t cacheReadsInPass = 0;
    int resident = 0;
    std::size_t accessPoints = 0;
    double windowMB = 0;
};

// A pass over every frame on its worker, as the density volume makes one,
// while the view would go on drawing; every position read.
void passOverEveryFrame(ParticleSystem& system, Streamed& s)
{
    FrameCache& cache = *system.frameStore()->streaming();
    const int frames = system.frameCount(), n = system.particleCount();
    std::vector<int> all(static_cast<std::size_t>(frames));
    for (int f = 0; f < frames; ++f)
        all[static_cast<std::size_t>(f)] = f;
    double sum = 0;
    FramePass pass(system, all, [&](int, const FrameArrays& a) {
        for (int i = 0; i < n; ++i)
            sum += a.positions[i].x;
    });
    const std::uint64_t read = cache.framesRead();
    const double t = now();
    pass.start();
    while (!pass.finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    s.passPerFrame = (now() - t) / frames;
    s.cacheReadsInPass = cache.framesRead() - read;
    if (!pass.complete())
        std::fprintf(stderr, "bench: the pass stopped: %s\n", pass.failure().c_str());
}

Streamed streamRun(const std::string& name, double frameSeconds)
{
    Streamed s;
    DataLock lock;
    ParticleSystem system(lock);
    g_particleSystem = &system;
    auto reader = makeDataReader(lock, name);
    const double start = now();
    if (!reader->startFreshLoad(system, name))
        std::exit(1);
    while (!reader->finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    s.indexSeconds = now() - start;
    // A refused load (a budget too small) leaves no store.
    FrameCache* cache = system.frameStore() ? system.frameStore()->streaming() : nullptr;
    if (!reader->failure().empty() || !cache) {
        std::fprintf(stderr, "bench: the run did not stream: %s\n", reader->failure().c_str());
        std::exit(1);
    }
    s.resident = cache->capacity();
    // A dump's points are its files'; a run of our own format's, its index's.
    GzipFiles files;
    if (auto* dump = dynamic_cast<DumpReader*>(reader.get()); dump && dump->dumpIndex()->gzipFiles)
        files = *dump->dumpIndex()->gzipFiles;
    else if (reader->frameIndex())
        files.push_back(reader->frameIndex());
    for (const auto& file : files)
        for (std::size_t i = 0; i < file->accessPoints.size(); ++i) {
            ++s.accessPoints;
            s.windowMB += static_cast<double>(file->accessPoints[i].window.size()) / (1 << 20);
        }
    const int frames = system.frameCount();
    double t = now();
    for (int f = 0; f < frames; ++f)
        touchFrame(system, lock, f, 1);
    s.forwardPerFrame = (now() - t) / frames;
    settle(*cache, frameSeconds);
    t = now();
    for (int f = frames - 1; f >= 0; --f)
        touchFrame(system, lock, f, -1);
    s.backwardPerFrame = (now() - t) / frames;
    std::mt19937 random(7);
    std::vector<double> jumps;
    int at = 0;
    for (int k = 0; k < 7; ++k) {
        settle(*cache, frameSeconds);
        int to = static_cast<int>(random() % static_cast<unsigned>(frames));
        if (std::abs(to - at) < s.resident)
            to = (at + frames / 2) % frames;
        t = now();
        touchFrame(system, lock, to, 0);
        jumps.push_back(now() - t);
        at = to;
    }
    std::sort(jumps.begin(), jumps.end());
    s.jumpMedian = jumps[jumps.size() / 2];
    settle(*cache, frameSeconds);
    passOverEveryFrame(system, s);
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    o.dir = (fs::temp_directory_path() / ("granulux-bench-stream-" + std::to_string(getpid()))).string();
    if (!parseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: granulux-bench-stream [-n PARTICLES] [-f FRAMES] [--budget MB] [--dir FOLDER] "
                     "[--gzip] [--dump]\n");
        return 2;
    }
    fs::create_directories(o.dir);
    g_runFolder = o.dir;
    std::atexit(removeRunFolder);
    const int frames = framesThatFit(o);
    if (frames < 3) {
        std::fprintf(stderr, "bench: too little free space in %s\n", o.dir.c_str());
        return 1;
    }
    if (frames < o.frames)
        std::printf("only %d of %d frames fit the free space of %s\n", frames, o.frames, o.dir.c_str());
    const std::string bin = fs::canonical("/proc/self/exe").parent_path().string();
    const std::string size = " -n " + std::to_string(o.particles) + " --seed 7 ";
    const std::string suffix = std::string(o.dump ? ".dump" : ".dat") + (o.gzip ? ".gz" : "");
    const std::string big = o.dir + "/run" + suffix, small = o.dir + "/fits" + suffix;
    const std::uint64_t budget = MemoryBudget::fromMegabytes(o.budgetMB);
    const double frameMB = 64.0 * o.particles / (1 << 20);
    const int fitting = std::min(frames, 10);
    if (o.dump) {
        writeDump(big, o.particles, frames, o.gzip);
        writeDump(small, o.particles, fitting, o.gzip);
    } else {
        run(bin + "/granulux-gen" + size + "-f " + std::to_string(frames) + " " + big);
        run(bin + "/granulux-gen" + size + "-f " + std::to_string(fitting) + " " + small);
    }
    const std::vector<FrameSpan> spans = o.dump ? std::vector<FrameSpan>() : findFrames(big);
    const double textMB =
        (o.dump ? dumpTextBytes(big, o.particles, o.gzip) : static_cast<double>(spans.back().end)) / 1e6;
    std::printf("run: %d particles x %d frames, %.0f MB of text", o.particles, frames, textMB);
    if (o.gzip)
        std::printf(", %.0f MB gzip", static_cast<double>(fs::file_size(big)) / 1e6);
    std::printf("; frame data %.0f MB; budget %.0f MB\n", frameMB * frames, o.budgetMB);

    const double zlibSeconds = o.gzip ? inflateFloor(big) : 0, isalSeconds = o.gzip ? isalFloor(big) : 0;
    const double frameSeconds =
        o.dump ? dumpReaderAlone(big, o.particles, o.gzip) : readerAlone(big, spans, o.particles, o.gzip);
    MemoryBudget::setBytes(budget);
    const Streamed s = streamRun(big, frameSeconds);
    const double peak = peakMB();
    // Rates in MB of text a second, compressed or not.
    const double smallText =
        o.dump ? dumpTextBytes(small, o.particles, o.gzip) : static_cast<double>(findFrames(small).back().end);
    const double memoryRate = smallText / 1e6 / inMemorySeconds(bin + "/granulux-inspect", small);
    fs::remove_all(o.dir);

    const double indexRate = textMB / s.indexSeconds;
    std::printf("frames in memory at a time           %d\n", s.resident);
    std::printf("floor: in-memory load of %d frames  %.1f MB/s\n", fitting, memoryRate);
    std::printf("indexing load                        %.1f MB/s   %.2fx floor (target >= 1.0)\n", indexRate,
                indexRate / memoryRate);
    if (o.gzip) {
        std::printf("floor: zlib inflate alone            %.1f MB/s of text\n", textMB / zlibSeconds);
        std::printf("floor: ISA-L inflate alone           %.1f MB/s of text\n", textMB / isalSeconds);
        std::printf("indexing load against them           %.2fx zlib's rate, %.2fx ISA-L's\n",
                    zlibSeconds / s.indexSeconds, isalSeconds / s.indexSeconds);
        std::printf("access points                        %zu, windows %.1f MB\n", s.accessPoints, s.windowMB);
    }
    std::printf("floor: reader alone                  %.3f s a frame\n", frameSeconds);
    std::printf("playing forward                      %.3f s a frame  %.2fx floor's rate (target >= 0.8)\n",
                s.forwardPerFrame, frameSeconds / s.forwardPerFrame);
    std::printf("playing backward                     %.3f s a frame  %.2fx floor's rate (target >= 0.8)\n",
                s.backwardPerFrame, frameSeconds / s.backwardPerFrame);
    std::printf("jump to a frame not in memory        %.3f s (median of 7)  %.2fx one frame's read (target <= 1.2)\n",
                s.jumpMedian, s.jumpMedian / frameSeconds);
    std::printf("pass over every frame (on a worker)  %.3f s a frame  %.2fx floor's rate; the cache read %d frames\n",
                s.passPerFrame, frameSeconds / s.passPerFrame, static_cast<int>(s.cacheReadsInPass));
    std::printf("peak resident memory                 %.0f MB  budget + %.0f MB (target <= budget + 100 MB)\n", peak,
                peak - o.budgetMB);
    return 0;
}
