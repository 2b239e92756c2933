// Runs over the memory budget: indexed, then read back frame by frame into a
// bounded cache, with the same data as a load that keeps every frame.

#include "GzipBytes.h"
#include "StreamingFixtures.h"
#include "TestFiles.h"
#include "data/FrameCache.h"
#include "data/GzipRandomAccess.h"
#include "data/MemoryBudget.h"

#include <filesystem>
#include <mutex>

namespace {

// The reference frames come from an unlimited load, then the same file is loaded under a tight
// budget and compared value by value. Going forwards, backwards and in jumps makes the small cache
// give frames back and read them again from the file.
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
        // A row has 3 position values, then 4 for a quaternion or 3 for an angle vector, then 6
        // more: 13 or 12 columns.
        SCOPED_TRACE((quaternions ? "13 columns, " : "12 columns, ") + std::to_string(n) + " particles");
        TempDir dir;
        const std::string name = dir.write("run.dat", variedRun(frames, n, quaternions));
        const Expected e = loadInMemory(name);
        // The budget comes after loadInMemory, which expects a load that does not stream. Set
        // earlier, it would make that load stream as well.
        BudgetOf budget(n, 4);
        Loaded l;
        ASSERT_TRUE(runLoad(l, name)) << l.failure;
        FrameCache* cache = l.system.frameStore()->streaming();
        ASSERT_NE(cache, nullptr);
        // Three frames fit at once, so even the run of 6 cannot be held whole and the sweeps below
        // have to go back to the file.
        EXPECT_EQ(cache->capacity(), 3);
        EXPECT_EQ(l.system.buildDataReport(), e.report);
        ASSERT_EQ(l.system.frameCount(), frames);
        for (int f = 0; f < frames; ++f)
            EXPECT_EQ(l.system.frameTime(f), e.times[static_cast<std::size_t>(f)]);
        for (int f = 0; f < frames; ++f)
            expectFrame(l, e, f);
        // Each frame is wanted just after its successor, against the order in which the file holds
        // them. The jumps that follow visit 22, 0, 11 and 1 in a run of 23 frames.
        for (int f = frames - 1; f >= 0; --f)
            expectFrame(l, e, f);
        // A jump far back and far ahead.
        for (int f : {frames - 1, 0, frames / 2, 1})
            expectFrame(l, e, f);
        // Values are compared above; this also rules out a read error the cache noted along the
        // way.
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
    // The least budget is the particles' own bytes plus three whole frames at 4 bytes a float. The
    // factor 3ull keeps the product in 64 bits.
    const std::string least = MemoryBudget::megabytesText(ParticleDataReader::particleBytes(n) +
                                                          3ull * n * FrameStore::kFloatsPerParticle * 4);
    {
        // The inner block ends this budget before another is set by hand below.
        BudgetOf budget(n, 2);
        Loaded l;
        EXPECT_FALSE(runLoad(l, name));
        EXPECT_NE(l.failure.find("too small for frames of 1000 particles; the least that works is " + least),
                  std::string::npos)
            << l.failure;
    }
    std::uint64_t bytes = 0;
    // The last three characters are cut off because parseMegabytes refuses text after the number,
    // as it does for 12x. Loading with the parsed figure proves that the amount named in the
    // message, rounding included, is really enough.
    ASSERT_TRUE(MemoryBudget::parseMegabytes(least.substr(0, least.size() - 3), bytes));
    MemoryBudget::setBytes(bytes);
    Loaded l;
    EXPECT_TRUE(runLoad(l, name)) << l.failure;
    // Five frames do not fit where three do, so the run must stream.
    EXPECT_NE(l.system.frameStore()->streaming(), nullptr);
    // The budget is static state that outlives this test, and no BudgetOf guards it here. The
    // checks since it was set are EXPECTs, so this line is reached even when they fail.
    MemoryBudget::setBytes(0);
}

// A cancelled load must leave a usable run: each frame it kept is compared with the same frame of
// a complete load.
TEST(Streaming, CancelWhileIndexingKeepsTheFramesIndexed)
{
    struct Case {
        const char* name;
        int n;
        int frames;
        int cancelAt;
    };
    // The gzip run is cancelled while zlib, recording access points, is
    // still ahead of the parse.
    for (const Case c : {Case{"run.dat", 30, 40, 12}, Case{"run.dat.gz", 20000, 10, 6}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string text = variedRun(c.frames, c.n, true);
        const bool gzip = std::string(c.name).ends_with(".gz");
        const std::string name = dir.write(c.name, gzip ? gzipBytes(text, 6) : text);
        const Expected e = loadInMemory(name);
        BudgetOf budget(c.n, 4);
        Loaded l;
        // The request is repeated at every commit from cancelAt on, so it does not depend on one
        // exact count being reported.
        auto cancel = [&c](ParticleDataReader& r, LoadPhase phase, int frames) {
            if (phase == LoadPhase::FrameCommitted && frames >= c.cancelAt)
                r.requestCancel();
        };
        runLoad(l, name, true, cancel);
        ASSERT_NE(l.system.frameStore()->streaming(), nullptr);
        // The lower bound shows that committed frames are not thrown away, the upper one that the
        // cancel took effect. For the plain run that allows 12 to 39 frames, for the gzip run 6 to
        // 9.
        ASSERT_GE(l.system.frameCount(), c.cancelAt);
        ASSERT_LT(l.system.frameCount(), c.frames);
        for (int f = l.system.frameCount() - 1; f >= 0; --f)
            expectFrame(l, e, f);
    }
}

// A span is only valid for the file that was indexed, so after a change a frame must become absent
// instead of being parsed from the wrong bytes.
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
             // Size and contents stay as they were; only the write time can give this change away.
             // Five seconds show even where file times are coarse.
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
        // The change has to follow the load, so that the index describes the old file.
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
    // The third argument false asks to add to the run already loaded. The refusal must leave that
    // run's 12 frames in place.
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
    // The cast is needed because 2048 MB is 2^31 bytes, too large for an int shift. 1e13 MB would
    // be about 1.05e19 bytes, beyond a signed 64-bit count.
    const Case cases[] = {
        {"1", true, 1 << 20}, {"0.5", true, 1 << 19}, {"2048", true, std::uint64_t(1) << 31},
        {"0", false, 0},      {"-3", false, 0},       {"12x", false, 0},
        {"", false, 0},       {"nan", false, 0},      {"1e13", false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t bytes = 0;
        EXPECT_EQ(MemoryBudget::parseMegabytes(c.text, bytes), c.ok) << c.text;
        // What a refused text leaves in bytes is not specified here, so it is compared only on
        // success.
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
}

// Access points every 16 KB of text, so that small runs have many.
void closePoints(ParticleDataReader& r)
{
    // The cast to a reference throws std::bad_cast for a reader that is not a gzip one, so pass
    // this only with .gz runs.
    dynamic_cast<GzParticleDataReader&>(r).setAccessSpacing(16384);
}

TEST(Streaming, GzipRunsStreamWithTheSameDataAsInMemory)
{
    struct Case {
        const char* what;
        int n;
        int frames;
        std::function<std::string(const std::string&)> gzip;
        // ISA-L inflates a small run to its end before the first frame is
        // parsed; zlib then records the points on its own.
        const char* inflaters;
    };
    const Case cases[] = {
        {"gzip -1", 400, 23, [](const std::string& t) { return gzipBytes(t, 1); }, "isa-l"},
        {"gzip -9", 400, 23, [](const std::string& t) { return gzipBytes(t, 9); }, "isa-l"},
        {"three members, cut inside lines", 400, 23,
         [](const std::string& t) {
             // Gzip members written one after another inflate to one joined text. The middle
             // member holds just 1000 characters, less than one access point spacing, so points
             // and frames have to work across member boundaries.
             const std::size_t cut = t.size() / 3 + 7;
             return gzipBytes(t.substr(0, cut), 6) + gzipBytes(t.substr(cut, 1000), 1) +
                 gzipBytes(t.substr(cut + 1000), 9);
         },
         "isa-l, zlib"},
        // More text than the inflater runs ahead of the parse: zlib takes over
        // from ISA-L in the middle of the stream.
        {"12 MB of text", 20000, 6, [](const std::string& t) { return gzipBytes(t, 6); }, "isa-l, zlib"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string name = dir.write("run.dat.gz", c.gzip(variedRun(c.frames, c.n, true)));
        const Expected e = loadInMemory(name);
        BudgetOf budget(c.n, 4);
        Loaded l;
        ASSERT_TRUE(runLoad(l, name, true, {}, closePoints)) << l.failure;
        FrameCache* cache = l.system.frameStore()->streaming();
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(l.system.buildDataReport(), e.report);
        ASSERT_EQ(l.system.frameCount(), c.frames);
        EXPECT_EQ(l.inflaters, c.inflaters);
        ASSERT_NE(l.index, nullptr);
        // Several points are required, otherwise the backward sweep and the jumps would hardly
        // resume from any.
        EXPECT_GT(l.index->accessPoints.size(), 2u);
        for (int f = 0; f < c.frames; ++f)
            expectFrame(l, e, f);
        for (int f = c.frames - 1; f >= 0; --f)
            expectFrame(l, e, f);
        for (int f : {c.frames - 1, 0, c.frames / 2, 1})
            expectFrame(l, e, f);
        EXPECT_EQ(cache->failure(), "");
    }
}

TEST(Streaming, GzipRunWithinTheBudgetKeepsIsalAlone)
{
    TempDir dir;
    const std::string name = dir.write("run.dat.gz", gzipBytes(variedRun(3, 10, true), 6));
    BudgetOf budget(10, 8);
    Loaded l;
    ASSERT_TRUE(runLoad(l, name)) << l.failure;
    EXPECT_EQ(l.system.frameStore()->streaming(), nullptr);
    EXPECT_EQ(l.inflaters, "isa-l");
    ASSERT_NE(l.index, nullptr);
    // The index exists for a run kept in memory too, but without access points, since no frame has
    // to be read back.
    EXPECT_EQ(l.index->accessPoints.size(), 0u);
}

// A small gzip run streamed with access points every 16 KB (or the next
// deflate block after) of its 3 MB of text.
struct GzipRun {
    // Declaration order matters: name is built from dir and text, and dir, declared first, is
    // destroyed after the load that uses its file.
    TempDir dir;
    std::string text = variedRun(30, 1000, true);
    std::string name = dir.write("run.dat.gz", gzipBytes(text, 6));
    Loaded l;

    // The budget is needed only while loading. ASSERT cannot be used in a constructor, so a failed
    // load is reported and construction goes on.
    GzipRun()
    {
        BudgetOf budget(1000, 4);
        EXPECT_TRUE(runLoad(l, name, true, {}, closePoints)) << l.failure;
        EXPECT_NE(l.system.frameStore()->streaming(), nullptr);
        l.system.frameStore()->stopReadingAhead();
    }
    const FrameSpan& span(int frame) const { return l.index->spans[static_cast<std::size_t>(frame)]; }
    // Reads the frame's text and compares it with what was written.
    void expectSpan(TextBytes& bytes, int frame) const
    {
        // Spans count characters of the inflated text, with end excluded, so the same offsets
        // index the text that was written.
        const FrameSpan s = span(frame);
        std::string read(s.end - s.start, '\0'), error;
        ASSERT_TRUE(bytes.read(0, s.start, read.data(), read.size(), error)) << error;
        ASSERT_EQ(read, text.substr(s.start, read.size())) << "frame " << frame;
    }
    // The last access point at or before the frame's text.
    long pointOf(int frame) const
    {
        // Points are taken to be in ascending order of out. With points at 16K, 32K and 48K, a
        // frame starting at 40K gives 1. The result is -1 when no point comes early enough, which
        // matches lastStart() for a start from the beginning.
        long p = -1;
        while (p + 1 < static_cast<long>(l.index->accessPoints.size()) &&
               l.index->accessPoints[static_cast<std::size_t>(p + 1)].out <= span(frame).start)
            ++p;
        return p;
    }
};

TEST(Streaming, GzipJumpFarBackInflatesFromTheNearestAccessPoint)
{
    GzipRun run;
    ASSERT_GT(run.l.index->accessPoints.size(), 10u);
    GzipRandomAccess bytes(run.l.index);
    expectJumpBackFromNearestPoint(run, bytes, 29, 10);
    // Frame 0 lies before every point; frame 1 follows it without a restart.
    run.expectSpan(bytes, 0);
    EXPECT_EQ(bytes.lastStart(), -1);
    // Only the growth after frame 0 counts: frame 1 may cost its own text plus 256 KB of slack.
    const std::uint64_t atFrame1 = bytes.inflated();
    run.expectSpan(bytes, 1);
    EXPECT_EQ(bytes.lastStart(), -1);
    EXPECT_LT(bytes.inflated() - atFrame1, run.span(1).end - run.span(1).start + (1 << 18));
}

TEST(Streaming, GzipAccessPointThatFailsToResumeFallsBackToTheStart)
{
    struct Damage {
        const char* what;
        std::function<void(AccessPoint&)> apply;
    };
    // Not all of this damage upsets inflate itself: a changed window byte or text offset can still
    // give a valid stream with wrong or shifted text. The point must be rejected all the same. The
    // changed bit count stays within 0 to 7, so 6 becomes 1.
    const Damage damages[] = {
        {"a byte of its window", [](AccessPoint& p) { p.window[p.window.size() / 2] ^= 0x04; }},
        {"its bit count", [](AccessPoint& p) { p.bits = (p.bits + 3) % 8; }},
        {"a bit count out of range", [](AccessPoint& p) { p.bits = 9; }},
        {"its compressed offset", [](AccessPoint& p) { p.in += 1; }},
        {"its text offset", [](AccessPoint& p) { p.out += 10; }},
    };
    GzipRun run;
    const int frame = 15;
    const long point = run.pointOf(frame);
    // The last check expects the point before this one. With point 0 that would be -1, the same as
    // a start from the beginning.
    ASSERT_GT(point, 0);
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Each damage gets its own copy of the index and its own reader, so no case sees what an
        // earlier one did.
        auto index = damagedCopy(*run.l.index, point, d.apply);
        GzipRandomAccess bytes(index);
        run.expectSpan(bytes, frame);
        EXPECT_EQ(bytes.lastStart(), -1);
        // The damaged point is not tried again: the one before it serves.
        run.expectSpan(bytes, 29);
        // Reading frame 29 moved the stream past this frame, so a starting place has to be chosen
        // anew.
        run.expectSpan(bytes, frame);
        EXPECT_EQ(bytes.lastStart(), point - 1);
    }
}

TEST(Streaming, GzipFileCutAfterIndexingIsReportedNotRead)
{
    GzipRun run;
    FrameCache* cache = run.l.system.frameStore()->streaming();
    ASSERT_NE(cache, nullptr);
    // Frame 5 ends a fifth of the way through the text, so its bytes probably survive the cut. It
    // must be refused because the file changed, not because reading it fails.
    std::filesystem::resize_file(run.name, std::filesystem::file_size(run.name) / 2);
    {
        std::lock_guard<DataLock> hold(run.l.lock);
        for (int i = 0; i < 1000; ++i)
            EXPECT_FALSE(run.l.system.present(i, 5));
    }
    EXPECT_NE(cache->failure().find("changed on disk after it was loaded"), std::string::npos) << cache->failure();
    // Read past that check, the cut is an error, not text.
    GzipRandomAccess bytes(run.l.index);
    // The last frame's compressed text lies in the half that is gone.
    const FrameSpan last = run.span(29);
    std::string read(last.end - last.start, '\0'), error;
    EXPECT_FALSE(bytes.read(0, last.start, read.data(), read.size(), error));
    EXPECT_NE(error.find("unexpected end of file"), std::string::npos) << error;
}

}  // namespace

namespace {

// Frames that take their time to read, each counted; every position of
// frame f is (f, 0, 0).
class SlowSource : public FrameSource {
public:
    // The counters are shared with the test, which reads them while the cache owns the source.
    explicit SlowSource(std::shared_ptr<std::vector<std::atomic<int>>> reads) : reads_(std::move(reads)) {}
    bool read(int frame, const FrameArrays& into, std::string&) override
    {
        // Counting before the sleep lets the test see that a read has begun while it still has
        // about 150 ms to run.
        ++(*reads_)[static_cast<std::size_t>(frame)];
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        for (std::size_t i = 0; i < into.capacity; ++i)
            into.positions[i] = Vec3{static_cast<float>(frame), 0, 0};
        return true;
    }
    // The new source shares the same counters, so a second read of a frame shows up whichever
    // source makes it.
    std::unique_ptr<FrameSource> another() const override { return std::make_unique<SlowSource>(reads_); }

private:
    std::shared_ptr<std::vector<std::atomic<int>>> reads_;
};

}  // namespace

// A jump shows a frame the read-ahead starts on at once: the asking thread
// waits for that read instead of reading the frame a second time.
TEST(StreamingCache, AFrameBeingReadAheadIsNotReadAgainWhenAsked)
{
    const std::size_t n = 8;
    // The cache works in this memory through pointers, so it is declared before the cache and
    // outlives it.
    std::vector<std::vector<float>> memory(4, std::vector<float>(n * 16));
    std::vector<FrameArrays> blocks;
    for (auto& m : memory)
        blocks.push_back(blockArrays(m.data(), n, false));
    DataLock lock;
    FrameCache cache(blocks, 10, 0, lock);
    // Atomics can be neither copied nor moved, so the vector gets its full size, one counter a
    // frame, at once.
    auto reads = std::make_shared<std::vector<std::atomic<int>>>(10);
    cache.setSource(std::make_unique<SlowSource>(reads));
    // Declared after the cache, this guard releases the lock before the cache is destroyed.
    std::lock_guard<DataLock> hold(lock);
    cache.setPlayhead(6, 0);
    // The lock is held while waiting, so this loop ends only if the read-ahead can begin frame 6
    // without waiting for this thread to let go.
    while ((*reads)[6] == 0)
        std::this_thread::yield();
    const FrameArrays a = cache.arrays(6);
    // The last particle is checked because it is filled last: a block handed out before the read
    // finished would not hold it yet.
    EXPECT_EQ(a.positions[n - 1].x, 6.0f);
    // A second read by the asking thread would make this 2.
    EXPECT_EQ((*reads)[6].load(), 1);
    // Asking again must give the same block, not a copy elsewhere.
    EXPECT_EQ(cache.arrays(6).positions, a.positions);
    EXPECT_EQ(cache.failure(), "");
}
