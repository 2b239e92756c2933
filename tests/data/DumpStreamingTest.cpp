// Dump runs over the memory budget: their frames indexed by the load, read
// back through the load's ids into a cache that grows with the run.

#include "DumpRunFixtures.h"
#include "GzipBytes.h"
#include "MemoryBudgetOf.h"
#include "StreamingFixtures.h"
#include "TestFiles.h"
#include "data/FrameCache.h"
#include "data/GzipRandomAccess.h"
#include "data/MemoryBudget.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

std::size_t pointsOf(const Loaded& l)
{
    std::size_t points = 0;
    if (l.dumpIndex && l.dumpIndex->gzipFiles)
        for (const auto& file : *l.dumpIndex->gzipFiles)
            points += file->accessPoints.size();
    return points;
}

std::uint64_t residentBytes(const FrameCache& cache)
{
    std::uint64_t bytes = 0;
    for (const FrameArrays& a : cache.blocks())
        bytes += a.capacity * (FrameStore::kFloatsPerParticle * 4 + 1);
    return bytes;
}

// Pages of the whole block, and those that hold anything: the memory the frame costs.
std::size_t pagesOf(const FrameArrays& a)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (a.capacity * (FrameStore::kFloatsPerParticle * 4 + 1) + page - 1) / page;
}

std::size_t residentPages(const FrameArrays& a)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = a.capacity * (FrameStore::kFloatsPerParticle * 4 + 1);
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (mincore(a.positions, bytes, in.data()) != 0)
        return in.size();
    return static_cast<std::size_t>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
}

// Atoms that keep changing (each frame 1000 new ids, none staying): a frame
// costs memory for the particles it holds, not for every particle of the
// run, in memory and streamed alike.
TEST(DumpStreaming, AParticlesAbsenceCostsNoMemory)
{
    TempDir dir;
    std::string text;
    for (int f = 0; f < 24; ++f) {
        text += "ITEM: TIMESTEP\n" + std::to_string(f) +
            "\nITEM: NUMBER OF ATOMS\n1000\n"
            "ITEM: BOX BOUNDS pp pp pp\n0 1\n0 1\n0 1\nITEM: ATOMS id x y z vx\n";
        for (int i = 0; i < 1000; ++i)
            text += std::to_string(f * 1000 + i + 1) + " 0.5 0.25 " + std::to_string(f) + " 1\n";
    }
    const std::string name = dir.write("changing.dump", text);
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "in memory");
        std::optional<BudgetOf> budget;
        if (streamed)
            budget.emplace(24000, 6);
        Loaded l;
        ASSERT_TRUE(runLoad(l, name)) << l.failure;
        ASSERT_EQ(l.system.particleCount(), 24000);
        FrameStore* store = l.system.frameStore();
        ASSERT_EQ(store->streaming() != nullptr, streamed);
        for (int f = 0; f < 24; ++f) {
            std::lock_guard<DataLock> hold(l.lock);
            const FrameArrays a = store->arrays(f);
            EXPECT_EQ(a.positions[f * 1000 + 7].z, static_cast<float>(f));
            EXPECT_EQ(a.normals[f * 1000 + 7].y, 1.0f);  // turned
            EXPECT_FALSE(a.present[(f + 1) % 24 * 1000 + 7]);
            // 1000 of 24000 particles: about a twentieth of the block, with its edges.
            EXPECT_LT(residentPages(a) * 8, pagesOf(a)) << "frame " << f + 1;
        }
    }
}

TEST(DumpStreaming, SameFramesAndReportAsInMemoryAcrossTheCacheBothWays)
{
    struct Case {
        const char* what;
        Columns columns;
        int perFile;  // frames per file of a pattern; 0: one file
        int frames;
        double blocks;  // the budget in frames of the whole run
        int gzip = 0;   // the files' gzip level; 0: plain
        int first = 20;
        // The inflaters of the last file: ISA-L alone when it ended before
        // its points were due (zlib recorded them afterwards), zlib alone
        // when it was opened once the run streamed.
        const char* inflaters = "";
        bool points = false;  // access points were recorded
    };
    const Case cases[] = {
        {"ids shuffled, atoms inserted and leaving", Columns::Full, 0, 24, 4},
        {"scaled positions and diameters", Columns::Scaled, 0, 18, 4},
        {"no ids: the order written", Columns::NoIds, 0, 18, 4},
        {"a file per frame", Columns::Full, 1, 16, 4},
        // The room the run reserved as it grew in memory is more than three
        // frames of the budget when it starts to stream.
        {"room for growth cut to the budget", Columns::Full, 0, 6, 3.5},
        {"gzip -1", Columns::Full, 0, 24, 4, 1, 200, "isa-l", true},
        {"gzip -9, scaled", Columns::Scaled, 0, 18, 4, 9, 200, "isa-l", true},
        // Too short for a point each: none is recorded, nothing inflated twice.
        {"a gzip file per frame", Columns::Full, 1, 16, 4, 6, 20, "isa-l", false},
        {"gzip files of 8 frames", Columns::Full, 8, 24, 4, 6, 200, "zlib", true},
        // More text than the inflater runs ahead of the parse: zlib takes
        // over from ISA-L in the middle of the file.
        {"12 MB of gzip text", Columns::Full, 0, 6, 4, 6, 20000, "isa-l, zlib", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string name = writeDump(dir, c.frames, c.first, c.columns, c.perFile, c.gzip);
        const Expected e = loadInMemory(name);
        const int last = particlesAt(c.frames - 1, c.first);
        DumpBudget budget(last, c.blocks);
        Loaded l;
        ASSERT_TRUE(runLoad(l, name, true, {}, closePoints)) << l.failure;
        FrameCache* cache = l.system.frameStore()->streaming();
        ASSERT_NE(cache, nullptr);
        // The blocks grew with the run and stayed within the budget.
        EXPECT_LE(residentBytes(*cache), MemoryBudget::bytes() - ParticleDataReader::particleBytes(c.first));
        EXPECT_EQ(l.system.particleCount(), last);
        EXPECT_EQ(l.system.buildDataReport(), e.report);
        EXPECT_EQ(l.inflaters, c.inflaters);
        EXPECT_EQ(pointsOf(l) > 0, c.points) << pointsOf(l);
        ASSERT_EQ(l.system.frameCount(), c.frames);
        for (int f = 0; f < c.frames; ++f)
            EXPECT_EQ(l.system.frameTime(f), e.times[static_cast<std::size_t>(f)]);
        for (int f = 0; f < c.frames; ++f)
            expectFrame(l, e, f);
        for (int f = c.frames - 1; f >= 0; --f)
            expectFrame(l, e, f);
        for (int f : {c.frames - 1, 0, c.frames / 2, 1})
            expectFrame(l, e, f);
        EXPECT_EQ(cache->failure(), "");
        EXPECT_GT(cache->framesRead(), 0u);
    }
}

TEST(DumpStreaming, CancelWhileIndexingKeepsTheFramesIndexed)
{
    for (int gzip : {0, 6}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        TempDir dir;
        const int first = 20;
        const std::string name = writeDump(dir, 40, first, Columns::Full, 0, gzip);
        const Expected e = loadInMemory(name);
        DumpBudget budget(particlesAt(39, first), 4);
        Loaded l;
        auto cancelAt12 = [](ParticleDataReader& r, LoadPhase phase, int frames) {
            if (phase == LoadPhase::FrameCommitted && frames >= 12)
                r.requestCancel();
        };
        runLoad(l, name, true, cancelAt12, closePoints);
        ASSERT_NE(l.system.frameStore()->streaming(), nullptr);
        const int frames = l.system.frameCount();
        ASSERT_GE(frames, 12);
        ASSERT_LT(frames, 40);
        // The particles known when the load stopped are the first of the whole run's.
        for (int f = frames - 1; f >= 0; --f) {
            std::lock_guard<DataLock> hold(l.lock);
            const std::vector<float> values = frameValues(l.system, f);
            const std::vector<float>& whole = e.frames[static_cast<std::size_t>(f)];
            ASSERT_LE(values.size(), whole.size());
            EXPECT_TRUE(std::equal(values.begin(), values.end(), whole.begin())) << "frame " << f;
        }
    }
}

TEST(DumpStreaming, FileChangedAfterIndexingIsReportedNotRead)
{
    auto truncate = [](const std::string& p) { std::filesystem::resize_file(p, 10); };
    struct Change {
        const char* what;
        int perFile;
        std::function<void(const std::string&)> apply;  // on the file holding frame 5
        int gzip = 0;
    };
    const Change changes[] = {
        {"grown", 0, [](const std::string& p) { std::ofstream(p, std::ios::app) << "ITEM: TIMESTEP\n9\n"; }},
        {"truncated", 0, [](const std::string& p) { std::filesystem::resize_file(p, 100); }},
        {"rewritten in place", 0,
         [](const std::string& p) {
             std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(5));
         }},
        {"one file of a pattern truncated", 1, truncate},
        {"a gzip file truncated", 0, truncate, 6},
        {"one gzip file of a pattern truncated", 1, truncate, 6},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        TempDir dir;
        const int first = 10;
        const std::string name = writeDump(dir, 14, first, Columns::Full, change.perFile, change.gzip);
        DumpBudget budget(particlesAt(13, first), 4);
        Loaded l;
        ASSERT_TRUE(runLoad(l, name)) << l.failure;
        FrameCache* cache = l.system.frameStore()->streaming();
        ASSERT_NE(cache, nullptr);
        change.apply(change.perFile ? dir.file(patternFile(5, change.gzip)) : name);
        std::lock_guard<DataLock> hold(l.lock);
        // Frame 5 was given back during the load and is not near the
        // playhead, whose frames are read ahead: it must be read again.
        for (int i = 0; i < l.system.particleCount(); ++i)
            EXPECT_FALSE(l.system.present(i, 5));
        EXPECT_NE(cache->failure().find("changed on disk after it was loaded"), std::string::npos) << cache->failure();
    }
}

TEST(DumpStreaming, BudgetTooSmallIsRefusedNamingTheLeast)
{
    TempDir dir;
    const int first = 1000;
    const std::string name = writeDump(dir, 8, first, Columns::NoIds, 0);
    struct Case {
        const char* what;
        std::uint64_t budget;
        int particles;  // named in the refusal
    };
    const Case cases[] = {
        {"the first frame", DumpBudget::bytes(first, 2), first},
        // Three frames of the first fit, not of the run as it grows.
        {"the run grown", DumpBudget::bytes(first, 3) + 100, particlesAt(2, first)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryBudget::setBytes(c.budget);
        Loaded l;
        EXPECT_FALSE(runLoad(l, name));
        const std::string least = MemoryBudget::megabytesText(ParticleDataReader::particleBytes(c.particles) +
                                                              FrameStore::leastStreamingBudget(c.particles, true));
        EXPECT_NE(l.failure.find("too small for frames of " + std::to_string(c.particles) +
                                 " particles; the least that works is " + least),
                  std::string::npos)
            << l.failure;
    }
    MemoryBudget::setBytes(0);
}

TEST(DumpStreaming, FramesCannotBeAddedToAStreamedRun)
{
    TempDir dir;
    const std::string name = writeDump(dir, 12, 10, Columns::Full, 0);
    DumpBudget budget(particlesAt(11, 10), 4);
    Loaded l;
    ASSERT_TRUE(runLoad(l, name)) << l.failure;
    EXPECT_FALSE(runLoad(l, name, false));
    EXPECT_EQ(l.failure, "Frames cannot be added to a run streamed from disk.");
    EXPECT_EQ(l.system.frameCount(), 12);
}

// A run of plain and gzip files could be read back only by two kinds of
// reader at once: it loads whole.
TEST(DumpStreaming, PlainAndGzipFilesMixedStayInMemory)
{
    TempDir dir;
    for (int f = 0; f < 12; ++f) {
        const std::string text = dumpFrame(f, 10, Columns::Full);
        dir.write("dump" + std::to_string(1000 * f) + ".txt", f % 2 ? gzipBytes(text, 6) : text);
    }
    DumpBudget budget(particlesAt(11, 10), 4);
    Loaded l;
    ASSERT_TRUE(runLoad(l, dir.file("dump*.txt"))) << l.failure;
    EXPECT_EQ(l.system.frameStore()->streaming(), nullptr);
    EXPECT_EQ(l.system.frameCount(), 12);
}

// A gzip dump run of 30 frames of 1000 atoms and more (3 MB of text), in one
// file or in files of 10 frames, streamed with access points every 16 KB (or
// the next deflate block after).
struct GzipDumpRun {
    TempDir dir;
    std::vector<std::string> texts;  // of each file
    std::string name;
    Loaded l;

    explicit GzipDumpRun(int perFile)
    {
        name = writeDump(dir, 30, 1000, Columns::Full, perFile, 6);
        for (int f = 0; f < 30; ++f) {
            if (f % (perFile ? perFile : 30) == 0)
                texts.emplace_back();
            texts.back() += dumpFrame(f, 1000, Columns::Full);
        }
        DumpBudget budget(particlesAt(29, 1000), 4);
        EXPECT_TRUE(runLoad(l, name, true, {}, closePoints)) << l.failure;
        EXPECT_NE(l.system.frameStore()->streaming(), nullptr);
        l.system.frameStore()->stopReadingAhead();
    }
    const FrameSpan& span(int frame) const { return l.dumpIndex->entries[static_cast<std::size_t>(frame)].atoms; }
    const FrameIndex& file(int frame) const { return *(*l.dumpIndex->gzipFiles)[span(frame).file]; }
    // Reads the frame's atom lines and compares them with what was written.
    void expectSpan(TextBytes& bytes, int frame) const
    {
        const FrameSpan s = span(frame);
        std::string read(s.end - s.start, '\0'), error;
        ASSERT_TRUE(bytes.read(s.file, s.start, read.data(), read.size(), error)) << error;
        ASSERT_EQ(read, texts[s.file].substr(s.start, read.size())) << "frame " << frame;
    }
    // The last access point of its file at or before the frame's text.
    long pointOf(int frame) const
    {
        const auto& points = file(frame).accessPoints;
        long p = -1;
        while (p + 1 < static_cast<long>(points.size()) &&
               points[static_cast<std::size_t>(p + 1)].out <= span(frame).start)
            ++p;
        return p;
    }
};

TEST(DumpStreaming, GzipJumpFarBackInflatesFromTheNearestAccessPoint)
{
    GzipDumpRun run(0);
    ASSERT_GT(run.file(0).accessPoints.size(), 10u);
    GzipRandomAccess bytes(run.l.dumpIndex->gzipFiles);
    expectJumpBackFromNearestPoint(run, bytes, 29, 10);
}

// Each file of a pattern has its own points; one that fails to resume falls
// back to the start of its file, and is not tried again after a read of
// another file.
TEST(DumpStreaming, GzipPatternPointThatFailsToResumeFallsBackToTheStartOfItsFile)
{
    GzipDumpRun run(10);
    for (int frame : {0, 10, 20})
        ASSERT_GT(run.file(frame).accessPoints.size(), 3u) << frame;
    const int frame = 17;
    const long point = run.pointOf(frame);
    ASSERT_GT(point, 0);
    auto files = std::make_shared<GzipFiles>(*run.l.dumpIndex->gzipFiles);
    (*files)[1] = damagedCopy(run.file(frame), point, [](AccessPoint& p) { p.window[p.window.size() / 2] ^= 0x04; });
    GzipRandomAccess bytes(files);
    run.expectSpan(bytes, frame);
    EXPECT_EQ(bytes.lastStart(), -1);
    run.expectSpan(bytes, 25);
    EXPECT_EQ(bytes.lastStart(), run.pointOf(25));
    run.expectSpan(bytes, frame);
    EXPECT_EQ(bytes.lastStart(), point - 1);
}

}  // namespace

// A pattern whose first files foretell a run that fits (their text
// compresses poorly, the later files' very well) streams only once the
// later files are read: the files read before then get their access points.
TEST(DumpStreaming, GzipFilesReadBeforeTheRunStreamedGetTheirPoints)
{
    TempDir dir;
    const int first = 600, last = 3000;
    std::vector<std::string> texts;
    for (int f = 0; f < 16; ++f) {
        std::string text;
        if (f < 8) {
            text = dumpFrame(f, first, Columns::Full);
        } else {
            std::ostringstream atoms;
            atoms << "ITEM: TIMESTEP\n"
                  << 1000 * f << "\nITEM: NUMBER OF ATOMS\n"
                  << last << "\nITEM: BOX BOUNDS pp pp pp\n0 2\n-1 1\n0 4\nITEM: ATOMS id x y z\n";
            for (int id = 1; id <= last; ++id)
                atoms << id << " 0.5 0.5 0.5\n";
            text = atoms.str();
        }
        if (f % 4 == 0)
            texts.emplace_back();
        texts.back() += text;
    }
    for (std::size_t file = 0; file < texts.size(); ++file)
        dir.write(patternFile(4 * static_cast<int>(file), 9), gzipBytes(texts[file], 9));
    const std::string name = dir.file("dump*.txt.gz");
    const Expected e = loadInMemory(name);
    DumpBudget budget(last, 6);
    Loaded l;
    ASSERT_TRUE(runLoad(l, name, true, {}, closePoints)) << l.failure;
    ASSERT_NE(l.system.frameStore()->streaming(), nullptr);
    for (int file : {0, 1})
        EXPECT_GT((*l.dumpIndex->gzipFiles)[static_cast<std::size_t>(file)]->accessPoints.size(), 0u) << file;
    EXPECT_EQ(l.system.buildDataReport(), e.report);
    for (int f : {15, 7, 3, 0, 12, 6})
        expectFrame(l, e, f);
}
