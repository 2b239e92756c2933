// Background loads: fresh and additional, the orientation pass, cancelling,
// and the data lock shared with the interface thread.

#include "TestFiles.h"
#include "data/DataMaxima.h"

#include <atomic>
#include <cmath>
#include <semaphore>

namespace {

// 13-column line of a particle turned 90 degrees about z, spinning about its
// own x axis at 2, moving along x at 3.
const std::string kTurnedLine = "1 2 3 0.70710678 0 0 0.70710678 3 0 0 2 0 0\n";

std::string turnedRun(int frames, int particles)
{
    std::string text;
    for (int f = 0; f < frames; ++f) {
        text += "* " + std::to_string(f) + "\n";
        for (int i = 0; i < particles; ++i)
            text += kTurnedLine;
    }
    return text;
}

TEST(Loading, FreshLoadTurnsBodyRatesIntoWorldRatesAndNormals)
{
    TempDir dir;
    Loaded l;
    ASSERT_TRUE(runLoad(l, dir.write("turned.dat", turnedRun(2, 1))));
    for (int f = 0; f < 2; ++f) {
        const ParticleRecord& r = l.system.record(0);
        Vec3 w = r.vector(f, kAngularVelocity);
        Vec3 n = r.vector(f, kNormal);
        // Body x becomes world y; body y becomes world -x.
        EXPECT_NEAR(w.x, 0, 1e-5);
        EXPECT_NEAR(w.y, 2, 1e-5);
        EXPECT_NEAR(w.z, 0, 1e-5);
        EXPECT_NEAR(n.x, -1, 1e-5);
        EXPECT_NEAR(n.y, 0, 1e-5);
        EXPECT_NEAR(n.z, 0, 1e-5);
    }
    EXPECT_FLOAT_EQ(dataMaxVelocity, 3.0f);
    EXPECT_FLOAT_EQ(dataMaxRotVelocity, 2.0f);
    EXPECT_NEAR(dataMaxPosition, std::sqrt(14.0f), 1e-5);
}

TEST(Loading, AdditionalLoadAppendsAndKeepsBodyRates)
{
    TempDir dir;
    Loaded l;
    ASSERT_TRUE(runLoad(l, dir.write("first.dat", turnedRun(1, 1))));
    std::string more = "* 7\n0.5 0.5 0.5 0.70710678 0 0 0.70710678 1 0 0 2 0 0\n";
    ASSERT_TRUE(runLoad(l, dir.writeGz("more.gz", more), false)) << l.failure;
    ASSERT_EQ(l.system.frameCount(), 2);
    const ParticleRecord& r = l.system.record(0);
    EXPECT_NEAR(r.vector(0, kAngularVelocity).y, 2, 1e-5);  // turned by the fresh load
    EXPECT_EQ(r.vector(1, kAngularVelocity).x, 2.0f);       // as in the file
    EXPECT_EQ(r.vector(1, kNormal).y, 0.0f);                // no normal computed
    EXPECT_DOUBLE_EQ(l.system.frameTime(1), 7.0);
    // The maxima describe the last file only.
    EXPECT_FLOAT_EQ(dataMaxVelocity, 1.0f);
}

TEST(Loading, AdditionalFileWithAnotherParticleCountChangesNothing)
{
    TempDir dir;
    Loaded l;
    ASSERT_TRUE(runLoad(l, dir.write("a.dat", runText(2, 3))));
    Vec3 before = l.system.record(2).position(1);
    dataMaxFieldVector = 3.0f;
    EXPECT_FALSE(runLoad(l, dir.write("b.dat", runText(4, 2)), false));
    std::string expected = '"' + dir.file("b.dat");
    expected += "\" has 2 particles per frame; the loaded run has 3.";
    EXPECT_EQ(l.failure, expected);
    EXPECT_EQ(l.system.frameCount(), 2);
    EXPECT_EQ(l.system.particleCount(), 3);
    EXPECT_EQ(l.system.record(2).position(1).y, before.y);
    EXPECT_EQ(dataMaxPosition, 0.0f);  // reset by the parse that failed
    EXPECT_EQ(dataMaxFieldVector, 0.0f);
}

TEST(Loading, ARunningReaderRefusesASecondStart)
{
    TempDir dir;
    std::string name = dir.write("run.dat", runText(20, 50));
    Loaded l;
    auto reader = makeDataReader(l.lock, name);
    std::binary_semaphore release{0};
    reader->progressHook = [&](LoadPhase phase, int) {
        if (phase == LoadPhase::Counting)
            release.acquire();  // holds the worker while the second start is tried
    };
    ASSERT_TRUE(reader->startFreshLoad(l.system, name));
    EXPECT_FALSE(reader->startFreshLoad(l.system, name));
    EXPECT_FALSE(reader->startAdditionalLoad(l.system, name));
    release.release();
    while (!reader->finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(l.system.frameCount(), 20);
    EXPECT_FALSE(reader->startFreshLoad(l.system, ""));
}

TEST(Loading, CancelKeepsWhatWasDone)
{
    struct Case {
        const char* name;
        LoadPhase when;
        int at;
        int frames;
        int minOriented, maxOriented;
    } cases[] = {
        {"during the count", LoadPhase::Counting, 0, 1, 5000, 5000},
        {"after the first frame", LoadPhase::FrameCommitted, 1, 1, 5000, 5000},
        {"after three frames", LoadPhase::FrameCommitted, 3, 3, 5000, 5000},
        // Two threads turn a pair of 1024-particle tiles at a time.
        {"during the orientation pass", LoadPhase::Orienting, 2048, 5, 2048, 2048},
    };
    TempDir dir;
    std::string name = dir.write("run.dat", turnedRun(5, 5000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l;
        bool ok = runLoad(l, name, true, [&c](ParticleDataReader& r, LoadPhase phase, int n) {
            if (phase == c.when && n == c.at)
                r.requestCancel();
        });
        EXPECT_TRUE(ok) << l.failure;
        ASSERT_EQ(l.system.frameCount(), c.frames);
        // The parallel parse turns the frames after the first as it reads
        // them; the pass after the load turns the first.
        auto orientedIn = [&](int frame) {
            int oriented = 0;
            for (int i = 0; i < 5000; ++i)
                oriented += l.system.record(i).vector(frame, kNormal).x < -0.5f;
            return oriented;
        };
        const int oriented = orientedIn(0);
        EXPECT_GE(oriented, c.minOriented);
        EXPECT_LE(oriented, c.maxOriented);
        EXPECT_EQ(orientedIn(c.frames - 1), 5000);
        // Particles left out keep the file's body rates.
        float spinX = l.system.record(4999).vector(0, kAngularVelocity).x;
        EXPECT_NEAR(spinX, oriented < 5000 ? 2.0f : 0.0f, 1e-5);
    }
}

// Closing the program during a load: the reader goes while its job runs.
TEST(Loading, DestroyingAReaderMidLoadStopsItsJob)
{
    TempDir dir;
    std::string text = runText(40, 2000);
    for (const std::string& name : {dir.writeGz("run.gz", text), dir.write("run.dat", text)})
        for (int delay = 0; delay < 12; ++delay) {
            SCOPED_TRACE(name + " after " + std::to_string(delay) + " ms");
            Loaded l;
            // A reader that could not stop its job would hang here, which the
            // test's timeout reports; the delay only moves the point of the cut.
            {
                auto reader = makeDataReader(l.lock, name);
                ASSERT_TRUE(reader->startFreshLoad(l.system, name));
                std::this_thread::sleep_for(std::chrono::milliseconds(delay * 3));
            }
            EXPECT_GE(l.system.frameCount(), 0);
        }
}

TEST(Loading, InterfaceThreadTakesTheLockBetweenFrames)
{
    TempDir dir;
    std::string name = dir.writeGz("run.gz", runText(6, 200));
    Loaded l;
    auto reader = makeDataReader(l.lock, name);
    std::binary_semaphore committed{0}, resume{0};
    reader->progressHook = [&](LoadPhase phase, int frames) {
        if (phase == LoadPhase::FrameCommitted && frames == 2) {
            committed.release();
            resume.acquire();
        }
    };
    ASSERT_TRUE(reader->startFreshLoad(l.system, name));
    committed.acquire();
    {
        // The worker sits between frames 2 and 3: the lock is free and the
        // model is complete up to the committed count.
        ASSERT_TRUE(l.lock.try_lock());
        EXPECT_EQ(l.system.frameCount(), 2);
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(l.system.record(i).frames(), 2);
        EXPECT_DOUBLE_EQ(l.system.frameTime(1), 0.5);
        l.lock.unlock();
    }
    resume.release();
    while (!reader->finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(l.system.frameCount(), 6);
}

// The run's first frame is measured before it shows, and only a fresh load
// measures: later frames and additional files leave the spacing alone.
TEST(Loading, TheSpacingOfTheFirstFrameIsKnownWhenItShows)
{
    TempDir dir;
    Loaded l;
    for (double s : {1e-3, 1e3}) {
        SCOPED_TRACE(s);
        double atFirstFrame = -1;
        auto hook = [&l, &atFirstFrame](ParticleDataReader&, LoadPhase phase, int n) {
            if (phase == LoadPhase::FrameCommitted && n == 1)
                atFirstFrame = l.system.particleSpacing();
        };
        ASSERT_TRUE(runLoad(l, dir.write("lattice.dat", latticeRun(s, 5, 5, 3)), true, hook)) << l.failure;
        EXPECT_NEAR(atFirstFrame, s, 1e-6 * s);
        EXPECT_NEAR(l.system.particleSpacing(), s, 1e-6 * s);
        ASSERT_TRUE(runLoad(l, dir.write("more.dat", latticeRun(7 * s, 5, 5, 1)), false)) << l.failure;
        EXPECT_NEAR(l.system.particleSpacing(), s, 1e-6 * s);
    }
    // A run whose spacing cannot be told has none.
    ASSERT_TRUE(runLoad(l, dir.write("one.dat", runText(2, 1))));
    EXPECT_EQ(l.system.particleSpacing(), 0.0);
}

// Draws (reads everything under the lock) and reports (reads counts without
// it) as fast as it can while a load runs: the thread sanitizer run watches.
TEST(Loading, ReadersRaceALoadSafely)
{
    TempDir dir;
    std::string name = dir.write("run.dat", runText(60, 300));
    Loaded l;
    auto reader = makeDataReader(l.lock, name);
    ASSERT_TRUE(reader->startFreshLoad(l.system, name));
    while (!reader->finished) {
        {
            std::lock_guard<DataLock> hold(l.lock);
            int frames = l.system.frameCount();
            if (frames > 0) {
                int last = frames - 1;
                l.system.classifyParticles(last);
                for (int i = 0; i < l.system.particleCount(); ++i) {
                    ASSERT_EQ(l.system.record(i).position(last).y, static_cast<float>(last));
                    (void)l.system.record(i).vector(last, kNormal);
                }
            }
        }
        (void)l.system.buildDataReport();
        (void)l.system.particleSpacing();
        (void)l.system.frameTime(l.system.frameCount() - 1);
    }
    EXPECT_EQ(l.system.frameCount(), 60);
}

}  // namespace
