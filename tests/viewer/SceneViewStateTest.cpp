/*
 * Checks the state a new SceneView starts with, its options addressed by number, and the message
 * line with its timers. No timer fires by itself: the view starts and stops them on the scripted
 * platform, which only notes their periods, and a test plays the expiry by calling OnTimer. What
 * is left in platform.timers then shows which timers the view still has running.
 */
#include "SceneViewSupport.h"

TEST_F(SceneViewTest, StartsWithItsDefaults)
{
    // Constructing the view is enough to point the global at its own particle system.
    EXPECT_EQ(g_particleSystem, &view.particleSystem);
    EXPECT_EQ(view.playback.currentFrame, 0);
    EXPECT_EQ(view.interactionMode, 1);
    EXPECT_EQ(view.marks.followIndex, -1);
    EXPECT_TRUE(view.playback.paused);
    EXPECT_TRUE(view.showOverlay);
    EXPECT_TRUE(view.status.text.empty());
    EXPECT_TRUE(view.marks.markedParticles.empty());
    EXPECT_FALSE(view.jobs.dataLoader);
    EXPECT_FALSE(renderSettings.drawAxes);
    EXPECT_FALSE(renderSettings.drawCameraCone);
    EXPECT_NEAR(length(renderSettings.coneTarget), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(renderSettings.conePosition.x, -0.12760909f);
}

TEST_F(SceneViewTest, ViewOptionsByNumber)
{
    // Only options 0 and 5 start switched on.
    const bool initial[8] = {true, false, false, false, false, true, false, false};
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(view.GetViewOption(n), initial[n]);
        view.SetViewOption(n, !initial[n]);
        EXPECT_EQ(view.GetViewOption(n), !initial[n]);
    }
    // Every option is flipped by now, so these named fields hold the opposite of their defaults.
    EXPECT_TRUE(view.options.recordFrames);
    EXPECT_FALSE(view.options.showFrameInfo);

    // Other numbers read as false and write nothing.
    ViewOptions before = view.options;
    for (int n : {-1, 8, 100}) {
        view.SetViewOption(n, true);
        EXPECT_FALSE(view.GetViewOption(n));
    }
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(view.options.get(n), before.get(n));
}

TEST_F(SceneViewTest, MessageStaysItsTimeThenClears)
{
    view.ShowMessage("first");
    EXPECT_EQ(platform.timers.at(StatusLine::kMessageTimer), 6000);
    // The second message replaces the first and restarts the same timer with its own, shorter
    // period.
    view.ShowMessage("pick one", StatusLine::kPickPromptTime);
    EXPECT_EQ(view.status.text, "pick one");
    EXPECT_EQ(platform.timers.at(StatusLine::kMessageTimer), 1500);

    view.OnTimer(StatusLine::kMessageTimer);
    EXPECT_TRUE(view.status.text.empty());
    // An entry leaves this map only through stopTimer, so an empty map proves that the view
    // stopped the timer.
    EXPECT_TRUE(platform.timers.empty());
}

TEST_F(SceneViewTest, AWaitingMessageFollowsOnceTheTimeIsUp)
{
    view.ShowMessage("first");
    // A newer message does not drop the waiting one; it moves up at the next expiry, with the full
    // 6000 ms.
    view.status.next = "afterwards";
    view.ShowMessage("newer", StatusLine::kPickPromptTime);
    EXPECT_EQ(view.status.text, "newer");
    view.OnTimer(StatusLine::kMessageTimer);
    EXPECT_EQ(view.status.text, "afterwards");
    EXPECT_EQ(platform.timers.at(StatusLine::kMessageTimer), 6000);
    EXPECT_TRUE(view.status.next.empty());
    view.OnTimer(StatusLine::kMessageTimer);
    EXPECT_TRUE(view.status.text.empty());
    EXPECT_TRUE(platform.timers.empty());
}

TEST_F(SceneViewTest, FollowBannerBlinksUntilTheMessageTimerEnds)
{
    platform.startTimer(StatusLine::kBlinkOffTimer, StatusLine::kBlinkTime);
    view.OnTimer(StatusLine::kBlinkOffTimer);
    EXPECT_EQ(view.status.text, "");
    // Comparing the whole map shows that each blink timer stops itself as it starts the other, so
    // only one runs at a time.
    EXPECT_EQ(platform.timers, (std::map<int, int>{{StatusLine::kBlinkOnTimer, 500}}));

    view.OnTimer(StatusLine::kBlinkOnTimer);
    EXPECT_EQ(view.status.text, "TABLET CAM");
    EXPECT_EQ(platform.timers, (std::map<int, int>{{StatusLine::kBlinkOffTimer, 500}}));

    platform.startTimer(StatusLine::kMessageTimer, StatusLine::kFollowBannerTime);
    view.OnTimer(StatusLine::kMessageTimer);
    EXPECT_EQ(view.status.text, "");
    EXPECT_TRUE(platform.timers.empty());
}
