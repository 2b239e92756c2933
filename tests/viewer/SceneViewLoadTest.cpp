#include "SceneViewSupport.h"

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

TEST_F(SceneViewTest, ReaderChosenByGzAnywhereInTheName)
{
    struct Case {
        const char* name;
        bool gzip;
    } cases[] = {{"run.dat", false}, {"run.dat.gz", true}, {"run.gz.bak", true}, {"run.GZ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.StartLoad(dir.writeGz(c.name, particleRun(1, 2)), false);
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
