// Runs over the memory budget: indexed, then read back frame by frame into a
// bounded cache, with the same data as a load that keeps every frame.

#include "StreamingRuns.h"
#include "data/FrameCache.h"

#include <filesystem>
#include <mutex>

namespace {

TEST(Streaming, SameDataAsInMemoryAcrossTheCacheBothWays)
{
    struct Case {
        bool quaternions;
        int n;
        int frames;
    };
    // The last run's frames are read back a megabyte piece at a time.
    for (const Case c : {Case{true, 40, 23}, Case{false, 40, 23}, Case{true, 20000, 6}}) {
        const bool quaternions = c.quaternions;
        const int n = c.n, frames = c.frames;
        SCOPED_TRACE((quaternions ? "13 columns, " : "12 columns, ") + std::to_string(n) + " particles");
        TempDir dir;
        const std::string name = dir.write("run.dat", variedRun(frames, n, quaternions));
        const Expected e = loadInMemory(name);
        BudgetOf budget(n, 4);
        Loaded l;
        ASSERT_TRUE(runLoad(l, name)) << l.failure;
        FrameCache* cache = l.system.frameStore()->streaming();
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->capacity(), 3);
        EXPECT_EQ(l.system.buildDataReport(), e.report);
        ASSERT_EQ(l.system.frameCount(), frames);
        for (int f = 0; f < frames; ++f)
            EXPECT_EQ(l.system.frameTime(f), e.times[static_cast<std::size_t>(f)]);
        for (int f = 0; f < frames; ++f)
            expectFrame(l, e, f);
        for (int f = frames - 1; f >= 0; --f)
            expectFrame(l, e, f);
        // A jump far back and far ahead.
        for (int f : {frames - 1, 0, frames / 2, 1})
            expectFrame(l, e, f);
        EXPECT_EQ(cache->failure(), "");
    }
}

TEST(Streaming, RunWithinTheBudgetStaysInMemory)
{
    TempDir dir;
    const std::string name = dir.write("run.dat", variedRun(3, 10, true));
    BudgetOf budget(10, 4);
    Loaded l;
    ASSERT_TRUE(runLoad(l, name)) << l.failure;
    EXPECT_EQ(l.system.frameStore()->streaming(), nullptr);
}

TEST(Streaming, BudgetBelowThreeFramesIsRefusedNamingTheLeast)
{
    TempDir dir;
    const int n = 1000;
    const std::string name = dir.write("run.dat", variedRun(5, n, true));
    const std::string least = MemoryBudget::megabytesText(ParticleDataReader::particleBytes(n) +
                                                          3ull * n * FrameStore::kFloatsPerParticle * 4);
    {
        BudgetOf budget(n, 2);
        Loaded l;
        EXPECT_FALSE(runLoad(l, name));
        EXPECT_NE(l.failure.find("too small for frames of 1000 particles; the least that works is " + least),
                  std::string::npos)
            << l.failure;
    }
    std::uint64_t bytes = 0;
    ASSERT_TRUE(MemoryBudget::parseMegabytes(least.substr(0, least.size() - 3), bytes));
    MemoryBudget::setBytes(bytes);
    Loaded l;
    EXPECT_TRUE(runLoad(l, name)) << l.failure;
    EXPECT_NE(l.system.frameStore()->streaming(), nullptr);
    MemoryBudget::setBytes(0);
}

TEST(Streaming, CancelWhileIndexingKeepsTheFramesIndexed)
{
    TempDir dir;
    const int n = 30;
    const std::string name = dir.write("run.dat", variedRun(40, n, true));
    Expected e = loadInMemory(name);
    BudgetOf budget(n, 4);
    Loaded l;
    auto cancelAt12 = [](ParticleDataReader& r, LoadPhase phase, int frames) {
        if (phase == LoadPhase::FrameCommitted && frames >= 12)
            r.requestCancel();
    };
    runLoad(l, name, true, cancelAt12);
    ASSERT_NE(l.system.frameStore()->streaming(), nullptr);
    ASSERT_GE(l.system.frameCount(), 12);
    ASSERT_LT(l.system.frameCount(), 40);
    for (int f = l.system.frameCount() - 1; f >= 0; --f)
        expectFrame(l, e, f);
}

TEST(Streaming, FileChangedAfterIndexingIsReportedNotRead)
{
    struct Change {
        const char* what;
        std::function<void(const std::string&)> apply;
    };
    const Change changes[] = {
        {"grown", [](const std::string& p) { std::ofstream(p, std::ios::app) << "* 99\n"; }},
        {"truncated", [](const std::string& p) { std::filesystem::resize_file(p, 100); }},
        {"rewritten in place",
         [](const std::string& p) {
             std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(5));
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        TempDir dir;
        const int n = 20;
        const std::string name = dir.write("run.dat", variedRun(12, n, true));
        BudgetOf budget(n, 4);
        Loaded l;
        ASSERT_TRUE(runLoad(l, name)) << l.failure;
        FrameCache* cache = l.system.frameStore()->streaming();
        ASSERT_NE(cache, nullptr);
        change.apply(name);
        std::lock_guard<DataLock> hold(l.lock);
        // Frame 5 was given back during the load and is not near the
        // playhead, whose frames are read ahead: it must be read again.
        for (int i = 0; i < n; ++i)
            EXPECT_FALSE(l.system.present(i, 5));
        EXPECT_NE(cache->failure().find("changed on disk after it was loaded"), std::string::npos) << cache->failure();
    }
}

TEST(Streaming, FramesCannotBeAddedToAStreamedRun)
{
    TempDir dir;
    const int n = 10;
    const std::string name = dir.write("run.dat", variedRun(12, n, true));
    BudgetOf budget(n, 4);
    Loaded l;
    ASSERT_TRUE(runLoad(l, name)) << l.failure;
    EXPECT_FALSE(runLoad(l, name, false));
    EXPECT_EQ(l.failure, "Frames cannot be added to a run streamed from disk.");
    EXPECT_EQ(l.system.frameCount(), 12);
}

TEST(Streaming, BudgetInMegabytes)
{
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"1", true, 1 << 20}, {"0.5", true, 1 << 19}, {"2048", true, std::uint64_t(1) << 31},
        {"0", false, 0},      {"-3", false, 0},       {"12x", false, 0},
        {"", false, 0},       {"nan", false, 0},      {"1e13", false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t bytes = 0;
        EXPECT_EQ(MemoryBudget::parseMegabytes(c.text, bytes), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
}

}  // namespace
