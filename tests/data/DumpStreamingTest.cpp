// Dump runs over the memory budget: their frames indexed by the load, read
// back through the load's ids into a cache that grows with the run.

#include "StreamingFixtures.h"
#include "TestFiles.h"
#include "data/FrameCache.h"
#include "data/MemoryBudget.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

namespace {

enum class Columns { Full, Scaled, NoIds };

// The atoms of frame f: `first` at the start, three more every other frame;
// every seventh leaves in odd frames. Ids are written shuffled (but for a
// dump without ids, whose order is the identity), every atom moves, turns
// and spins; CR LF ends and a blank line inside frame 3's atoms put the
// spans' edges where a read back could slip.
std::string dumpFrame(int f, int first, Columns columns)
{
    std::vector<int> ids;
    for (int id = 1; id <= first + 3 * (f / 2); ++id)
        if (columns == Columns::NoIds || id % 7 != 0 || f % 2 == 0)
            ids.push_back(id);
    if (columns != Columns::NoIds)
        std::shuffle(ids.begin(), ids.end(), std::mt19937(static_cast<unsigned>(f)));
    const char* names[] = {"type id x y z vx vy vz omegax omegay omegaz quatw quati quatj quatk radius",
                           "id type xs ys zs vx vy vz diameter", "x y z vx vy vz"};
    std::ostringstream text;
    text.precision(7);
    text << "ITEM: TIMESTEP\r\n" << 1000 * f << "\r\nITEM: NUMBER OF ATOMS\r\n" << ids.size() << "\r\n";
    text << "ITEM: BOX BOUNDS pp pp pp\r\n0 2\r\n-1 1\r\n0 4\r\n";
    text << "ITEM: ATOMS " << names[static_cast<int>(columns)] << "\r\n";
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const int id = ids[k];
        const double a = 0.1 * id + 0.05 * f;
        if (f == 3 && k == ids.size() / 2)
            text << "\r\n";
        if (columns == Columns::Full)
            text << id % 3 + 1 << ' ' << id << ' ' << 0.1 * id << ' ' << std::sin(a) << ' ' << 0.02 * f << ' ' << id
                 << ' ' << -f << " 0.5 " << 0.1 * id << ' ' << f << " 1 " << std::cos(a) << ' ' << std::sin(a)
                 << " 0 0 " << 0.01 + 0.001 * (id % 3);
        else if (columns == Columns::Scaled)
            text << id << ' ' << id % 2 + 1 << ' ' << 0.01 * id << ' ' << 0.5 + 0.4 * std::sin(a) << ' ' << 0.01 * f
                 << ' ' << id << ' ' << -f << " 0.5 " << 0.02 + 0.001 * (id % 3);
        else
            text << 0.1 * id << ' ' << std::sin(a) << ' ' << 0.02 * f << ' ' << id << ' ' << -f << " 0.5";
        text << "\r\n";
    }
    return text.str();
}

// The run in one file, or a file per frame; the name to load.
std::string writeDump(const TempDir& dir, int frames, int first, Columns columns, bool perFrame)
{
    std::string all;
    for (int f = 0; f < frames; ++f) {
        if (perFrame)
            dir.write("dump" + std::to_string(1000 * f) + ".txt", dumpFrame(f, first, columns));
        else
            all += dumpFrame(f, first, columns);
    }
    return perFrame ? dir.file("dump*.txt") : dir.write("run.dump", all);
}

int particlesAt(int frame, int first)
{
    return first + 3 * (frame / 2);
}

// The budget for the records of n particles and `blocks` frames of them
// (each particle with its present flag); the default again afterwards.
class DumpBudget {
public:
    DumpBudget(int n, double blocks) { MemoryBudget::setBytes(bytes(n, blocks)); }
    ~DumpBudget() { MemoryBudget::setBytes(0); }
    static std::uint64_t bytes(int n, double blocks)
    {
        return ParticleDataReader::particleBytes(n) +
            static_cast<std::uint64_t>(blocks * n * (FrameStore::kFloatsPerParticle * 4 + 1));
    }
};

std::uint64_t residentBytes(const FrameCache& cache)
{
    std::uint64_t bytes = 0;
    for (const FrameArrays& a : cache.blocks())
        bytes += a.capacity * (FrameStore::kFloatsPerParticle * 4 + 1);
    return bytes;
}

TEST(DumpStreaming, SameFramesAndReportAsInMemoryAcrossTheCacheBothWays)
{
    struct Case {
        const char* what;
        Columns columns;
        bool perFrame;
        int frames;
        double blocks;  // the budget in frames of the whole run
    };
    const Case cases[] = {
        {"ids shuffled, atoms inserted and leaving", Columns::Full, false, 24, 4},
        {"scaled positions and diameters", Columns::Scaled, false, 18, 4},
        {"no ids: the order written", Columns::NoIds, false, 18, 4},
        {"a file per frame", Columns::Full, true, 16, 4},
        // The room the run reserved as it grew in memory is more than three
        // frames of the budget when it starts to stream.
        {"room for growth cut to the budget", Columns::Full, false, 6, 3.5},
    };
    const int first = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string name = writeDump(dir, c.frames, first, c.columns, c.perFrame);
        const Expected e = loadInMemory(name);
        const int last = particlesAt(c.frames - 1, first);
        DumpBudget budget(last, c.blocks);
        Loaded l;
        ASSERT_TRUE(runLoad(l, name)) << l.failure;
        FrameCache* cache = l.system.frameStore()->streaming();
        ASSERT_NE(cache, nullptr);
        // The blocks grew with the run and stayed within the budget.
        EXPECT_LE(residentBytes(*cache), MemoryBudget::bytes() - ParticleDataReader::particleBytes(first));
        EXPECT_EQ(l.system.particleCount(), last);
        EXPECT_EQ(l.system.buildDataReport(), e.report);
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
    TempDir dir;
    const int first = 20;
    const std::string name = writeDump(dir, 40, first, Columns::Full, false);
    const Expected e = loadInMemory(name);
    DumpBudget budget(particlesAt(39, first), 4);
    Loaded l;
    auto cancelAt12 = [](ParticleDataReader& r, LoadPhase phase, int frames) {
        if (phase == LoadPhase::FrameCommitted && frames >= 12)
            r.requestCancel();
    };
    runLoad(l, name, true, cancelAt12);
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

TEST(DumpStreaming, FileChangedAfterIndexingIsReportedNotRead)
{
    struct Change {
        const char* what;
        bool perFrame;
        std::function<void(const std::string&)> apply;  // on the file holding frame 5
    };
    const Change changes[] = {
        {"grown", false, [](const std::string& p) { std::ofstream(p, std::ios::app) << "ITEM: TIMESTEP\n9\n"; }},
        {"truncated", false, [](const std::string& p) { std::filesystem::resize_file(p, 100); }},
        {"rewritten in place", false,
         [](const std::string& p) {
             std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(5));
         }},
        {"one file of a pattern truncated", true, [](const std::string& p) { std::filesystem::resize_file(p, 10); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        TempDir dir;
        const int first = 10;
        const std::string name = writeDump(dir, 14, first, Columns::Full, change.perFrame);
        DumpBudget budget(particlesAt(13, first), 4);
        Loaded l;
        ASSERT_TRUE(runLoad(l, name)) << l.failure;
        FrameCache* cache = l.system.frameStore()->streaming();
        ASSERT_NE(cache, nullptr);
        change.apply(change.perFrame ? dir.file("dump5000.txt") : name);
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
    const std::string name = writeDump(dir, 8, first, Columns::NoIds, false);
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
    const std::string name = writeDump(dir, 12, 10, Columns::Full, false);
    DumpBudget budget(particlesAt(11, 10), 4);
    Loaded l;
    ASSERT_TRUE(runLoad(l, name)) << l.failure;
    EXPECT_FALSE(runLoad(l, name, false));
    EXPECT_EQ(l.failure, "Frames cannot be added to a run streamed from disk.");
    EXPECT_EQ(l.system.frameCount(), 12);
}

// Until compressed text can be read from within, a gzip dump loads whole.
TEST(DumpStreaming, GzipDumpStaysInMemory)
{
    TempDir dir;
    std::string text;
    for (int f = 0; f < 12; ++f)
        text += dumpFrame(f, 10, Columns::Full);
    const std::string name = dir.writeGz("run.dump.gz", text);
    DumpBudget budget(particlesAt(11, 10), 4);
    Loaded l;
    ASSERT_TRUE(runLoad(l, name)) << l.failure;
    EXPECT_EQ(l.system.frameStore()->streaming(), nullptr);
    EXPECT_EQ(l.system.frameCount(), 12);
}

}  // namespace
