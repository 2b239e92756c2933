#include "SceneViewSupport.h"
#include "data/DataMaxima.h"

#include <semaphore>
#include <sys/stat.h>

#include <cmath>
#include <fstream>

TEST_F(SceneViewTest, LoadReportsStartThenCompletionOverTwoTicks)
{
    view.playback.currentFrame = 3;
    view.marks.followIndex = 2;
    view.StartLoad(dir.write("run.dat", particleRun(2, 3)), false);
    EXPECT_EQ(view.status.text, "Started file loading.");
    EXPECT_EQ(platform.timers.at(StatusLine::kMessageTimer), 10000);
    EXPECT_EQ(view.playback.currentFrame, 0);
    EXPECT_EQ(view.marks.followIndex, -1);

    waitForLoad();
    view.PollJobs();
    EXPECT_EQ(view.status.text, "Reticulating splines...");
    EXPECT_EQ(platform.timers.at(StatusLine::kMessageTimer), 6000);
    ASSERT_TRUE(view.jobs.dataLoader);

    view.PollJobs(view.jobs.loadStartTime + std::chrono::milliseconds(2460));
    EXPECT_EQ(view.status.text, "File load completed in 2.5 seconds.  Loaded 3 particles, 2 frames.");
    EXPECT_FALSE(view.jobs.dataLoader);
    EXPECT_FALSE(view.jobs.loadFinishPending);
}

TEST_F(SceneViewTest, AdditionalLoadAppendsFrames)
{
    loadToEnd(dir.write("a.dat", particleRun(2, 3)));
    view.StartLoad(dir.write("b.dat", particleRun(3, 3)), true);
    EXPECT_EQ(view.status.text, "Started additional file load.");
    waitForLoad();
    view.PollJobs();
    view.PollJobs();
    // "%.1f" seconds between the fixed parts.
    const std::string& m = view.status.text;
    const std::string head = "File load completed in ", tail = " seconds.  Loaded 3 particles, 5 frames.";
    ASSERT_TRUE(m.starts_with(head) && m.ends_with(tail)) << m;
    std::string seconds = m.substr(head.size(), m.size() - head.size() - tail.size());
    EXPECT_EQ(seconds.find_first_not_of("0123456789."), std::string::npos) << m;
    EXPECT_EQ(seconds.find('.'), seconds.size() - 2) << m;
}

TEST_F(SceneViewTest, SecondLoadIsRefusedUntilTheFirstIsReported)
{
    std::string first = dir.write("run.dat", particleRun(2, 3));
    view.StartLoad(first, false);
    waitForLoad();
    view.PollJobs();  // done, but not yet reported

    ParticleDataReader* running = view.jobs.dataLoader.get();
    view.marks.followIndex = 2;
    view.playback.currentFrame = 1;
    view.StartLoad(dir.write("other.dat", particleRun(1, 1)), false);
    EXPECT_EQ(view.marks.followIndex, 2);
    EXPECT_EQ(view.playback.currentFrame, 1);
    EXPECT_EQ(view.status.text, "File loading already in progress.  Please wait for process to complete.");
    EXPECT_EQ(platform.timers.at(StatusLine::kMessageTimer), 6000);
    EXPECT_EQ(view.jobs.dataLoader.get(), running);
    EXPECT_EQ(view.recent.files, std::vector<std::string>{first});
}

TEST_F(SceneViewTest, FailuresAreReported)
{
    // A job that cannot start leaves nothing behind to report on.
    view.StartLoad("", false);
    EXPECT_EQ(view.status.text, "File loading failed.");
    EXPECT_EQ(platform.timers.at(StatusLine::kMessageTimer), 10000);
    EXPECT_FALSE(view.jobs.dataLoader);
    EXPECT_TRUE(view.recent.lastLoad.empty());

    // One that fails on its way says why once it is done.
    loadToEnd(dir.file("missing.dat"));
    EXPECT_EQ(view.status.text.rfind("File loading failed: ", 0), 0u) << view.status.text;
    EXPECT_FALSE(view.jobs.dataLoader);
}

// Gzip content whatever the name, and the ".gz" anywhere in the name.
TEST_F(SceneViewTest, ReaderChosenByGzipContentOrGzAnywhereInTheName)
{
    struct Case {
        const char* name;
        bool compressed;
        bool gzip;
    } cases[] = {{"plain.dat", false, false},
                 {"packed.dat", true, true},
                 {"run.gz.bak", false, true},
                 {"run.GZ", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = particleRun(1, 2);
        view.StartLoad(c.compressed ? dir.writeGz(c.name, text) : dir.write(c.name, text), false);
        ASSERT_TRUE(view.jobs.dataLoader);
        EXPECT_EQ(dynamic_cast<GzParticleDataReader*>(view.jobs.dataLoader.get()) != nullptr, c.gzip);
        waitForLoad();
        view.PollJobs();
        view.PollJobs();
    }
}

TEST_F(SceneViewTest, RecentFilesKeepTheFiveNewest)
{
    for (const char* name : {"1.dat", "2.dat", "3.dat", "4.dat", "5.dat", "6.dat", "3.dat"})
        loadToEnd(dir.file(name));
    EXPECT_EQ(view.recent.lastLoad, dir.file("3.dat"));
    EXPECT_EQ(view.recent.files,
              (std::vector<std::string>{dir.file("3.dat"), dir.file("6.dat"), dir.file("5.dat"), dir.file("4.dat"),
                                        dir.file("2.dat")}));
}

TEST_F(SceneViewTest, TerminateStopsTheRunningLoad)
{
    view.StartLoad(dir.write("run.dat", particleRun(2, 3)), false);
    EXPECT_TRUE(view.OnCommand(175));
    EXPECT_EQ(view.status.text, "File loading terminated.");
    waitForLoad();

    platform.timers.clear();
    view.jobs.dataLoader.reset();
    view.status.text.clear();
    EXPECT_TRUE(view.OnCommand(175));
    EXPECT_EQ(view.status.text, "");
    EXPECT_FALSE(platform.timers.count(StatusLine::kMessageTimer));
}

namespace {

const std::string kFramed = "Camera framed to the run; press A to do this again.";

}  // namespace

// The camera as the settings of a run of hundreds of units leave it: a run
// of a few millimetres would be a dot in the middle of the picture.
TEST_F(SceneViewTest, AFreshRunTheCameraHardlyShowsIsFramed)
{
    view.camera.SetViewDefaults();
    view.StartLoad(dir.write("mm.dat", particleCube(4, 0.004, -0.002)), false);
    waitForLoad();
    view.PollJobs();
    // Aimed at the middle of the run, which spans most of the picture, with
    // a depth range that follows the data.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(view.camera.target[k], 0, 1e-9);
    const double shown = view.camera.ShownShare({-0.002, -0.002, -0.002}, {0.002, 0.002, 0.002});
    EXPECT_GT(shown, 0.5);
    EXPECT_LT(shown, 0.9);
    EXPECT_TRUE(view.camera.autoDepth);
    // The load's report cuts the note short, so it follows the report.
    view.PollJobs();
    EXPECT_EQ(view.status.text.rfind("File load completed in ", 0), 0u) << view.status.text;
    view.OnTimer(StatusLine::kMessageTimer);
    EXPECT_EQ(view.status.text, kFramed);
    EXPECT_EQ(platform.timers.at(StatusLine::kMessageTimer), 6000);
    view.OnTimer(StatusLine::kMessageTimer);
    EXPECT_EQ(view.status.text, "");
}

// The first frame is framed while the rest still loads, and only once: a
// camera moved afterwards stays where it was put.
TEST_F(SceneViewTest, FramingHappensOnceAsTheFirstFrameArrives)
{
    std::string path =
        dir.write("mm.dat", particleCube(3, 0.004, 0, 0) + particleCube(3, 0.004, 0, 1) + particleCube(3, 0.004, 0, 2));
    view.camera.SetViewDefaults();
    // The load waits after its first frame until the test lets it go on.
    std::binary_semaphore goOn(0);
    view.jobs.frameStoredHook = [&](int frames) {
        if (frames == 1)
            goOn.acquire();
    };
    view.StartLoad(path, false);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!view.jobs.firstFrameStored && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    view.PollJobs();
    EXPECT_EQ(view.status.text, kFramed);
    EXPECT_FALSE(view.jobs.dataLoader->finished);
    EXPECT_LT(view.camera.distance, 0.1);
    view.camera.SetDistance(600);
    goOn.release();
    waitForLoad();
    view.PollJobs();
    view.PollJobs();
    EXPECT_EQ(view.particleSystem.frameCount(), 3);
    EXPECT_EQ(view.camera.distance, 600);
}

// A camera that shows the run already is the user's; so is one placed
// explicitly; and an additional load brings no new run to frame. A note
// left waiting by an earlier load goes with it.
TEST_F(SceneViewTest, CamerasThatShowTheRunOrWerePlacedStay)
{
    struct Case {
        const char* what;
        std::string run;
        bool free;
        bool append;
    } cases[] = {
        {"a run of a hundred units", particleCube(4, 200, -100), false, false},
        {"a free camera", particleCube(4, 0.004, -0.002), true, false},
        {"an additional load", particleCube(4, 0.004, -0.002), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.camera.SetViewDefaults();
        view.camera.orbit = !c.free;
        view.status.next = kFramed;
        view.StartLoad(dir.write("run.dat", c.run), c.append);
        waitForLoad();
        view.PollJobs();
        view.PollJobs();
        EXPECT_EQ(view.particleSystem.frameCount(), c.append ? 2 : 1);
        EXPECT_EQ(view.camera.distance, 600);
        EXPECT_EQ(view.camera.maxZ, 750);
        view.OnTimer(StatusLine::kMessageTimer);
        EXPECT_EQ(view.status.text, "");
    }
}
