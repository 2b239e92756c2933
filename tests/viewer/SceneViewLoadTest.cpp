#include "SceneViewSupport.h"


TEST_F(SceneViewTest, LoadReportsStartThenCompletionOverTwoTicks)
{
    view.currentFrame = 3;
    view.followIndex = 2;
    view.StartLoad(dir.write("run.dat", particleRun(2, 3)), false);
    EXPECT_EQ(view.statusMessage, "Started file loading.");
    EXPECT_EQ(platform.timers.at(SceneView::kMessageTimer), 10000);
    EXPECT_EQ(view.currentFrame, 0);
    EXPECT_EQ(view.followIndex, -1);

    waitForLoad();
    view.PollJobs();
    EXPECT_EQ(view.statusMessage, "Reticulating splines...");
    EXPECT_EQ(platform.timers.at(SceneView::kMessageTimer), 6000);
    ASSERT_TRUE(view.dataLoader);

    view.PollJobs(view.loadStartTime + std::chrono::milliseconds(2460));
    EXPECT_EQ(view.statusMessage, "File load completed in 2.5 seconds.  Loaded 3 particles, 2 frames.");
    EXPECT_FALSE(view.dataLoader);
    EXPECT_FALSE(view.loadFinishPending);
}

TEST_F(SceneViewTest, AdditionalLoadAppendsFrames)
{
    loadToEnd(dir.write("a.dat", particleRun(2, 3)));
    view.StartLoad(dir.write("b.dat", particleRun(3, 3)), true);
    EXPECT_EQ(view.statusMessage, "Started additional file load.");
    waitForLoad();
    view.PollJobs();
    view.PollJobs();
    // "%.1f" seconds between the fixed parts.
    const std::string& m = view.statusMessage;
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

    ParticleDataReader* running = view.dataLoader.get();
    view.followIndex = 2;
    view.currentFrame = 1;
    view.StartLoad(dir.write("other.dat", particleRun(1, 1)), false);
    EXPECT_EQ(view.followIndex, 2);
    EXPECT_EQ(view.currentFrame, 1);
    EXPECT_EQ(view.statusMessage, "File loading already in progress.  Please wait for process to complete.");
    EXPECT_EQ(platform.timers.at(SceneView::kMessageTimer), 6000);
    EXPECT_EQ(view.dataLoader.get(), running);
    EXPECT_EQ(view.recentFiles, std::vector<std::string>{first});
}

TEST_F(SceneViewTest, FailuresAreReported)
{
    // A job that cannot start leaves nothing behind to report on.
    view.StartLoad("", false);
    EXPECT_EQ(view.statusMessage, "File loading failed.");
    EXPECT_EQ(platform.timers.at(SceneView::kMessageTimer), 10000);
    EXPECT_FALSE(view.dataLoader);
    EXPECT_TRUE(view.lastLoad.empty());

    // One that fails on its way says why once it is done.
    loadToEnd(dir.file("missing.dat"));
    EXPECT_EQ(view.statusMessage.rfind("File loading failed: ", 0), 0u) << view.statusMessage;
    EXPECT_FALSE(view.dataLoader);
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
        ASSERT_TRUE(view.dataLoader);
        EXPECT_EQ(dynamic_cast<GzParticleDataReader*>(view.dataLoader.get()) != nullptr, c.gzip);
        waitForLoad();
        view.PollJobs();
        view.PollJobs();
    }
}

TEST_F(SceneViewTest, RecentFilesKeepTheFiveNewest)
{
    for (const char* name : {"1.dat", "2.dat", "3.dat", "4.dat", "5.dat", "6.dat", "3.dat"})
        loadToEnd(dir.file(name));
    EXPECT_EQ(view.lastLoad, dir.file("3.dat"));
    EXPECT_EQ(view.recentFiles, (std::vector<std::string>{dir.file("3.dat"), dir.file("6.dat"), dir.file("5.dat"),
                                                          dir.file("4.dat"), dir.file("2.dat")}));
}

TEST_F(SceneViewTest, TerminateStopsTheRunningLoad)
{
    view.StartLoad(dir.write("run.dat", particleRun(2, 3)), false);
    EXPECT_TRUE(view.OnCommand(175));
    EXPECT_EQ(view.statusMessage, "File loading terminated.");
    waitForLoad();

    platform.timers.clear();
    view.dataLoader.reset();
    view.statusMessage.clear();
    EXPECT_TRUE(view.OnCommand(175));
    EXPECT_EQ(view.statusMessage, "");
    EXPECT_FALSE(platform.timers.count(SceneView::kMessageTimer));
}
