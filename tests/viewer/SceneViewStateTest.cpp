#include "SceneViewSupport.h"

TEST_F(SceneViewTest, StartsWithItsDefaults)
{
    EXPECT_EQ(g_particleSystem, &view.particleSystem);
    EXPECT_EQ(view.currentFrame, 0);
    EXPECT_EQ(view.interactionMode, 1);
    EXPECT_EQ(view.followIndex, -1);
    EXPECT_TRUE(view.paused);
    EXPECT_TRUE(view.showOverlay);
    EXPECT_TRUE(view.statusMessage.empty());
    EXPECT_TRUE(view.markedParticles.empty());
    EXPECT_FALSE(view.dataLoader);
    EXPECT_FALSE(renderSettings.drawAxes);
    EXPECT_FALSE(renderSettings.drawCameraCone);
    EXPECT_NEAR(length(renderSettings.coneTarget), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(renderSettings.conePosition.x, -0.12760909f);
}

TEST_F(SceneViewTest, ViewOptionsByNumber)
{
    const bool defaults[8] = {true, false, false, false, false, true, false, false};
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(view.GetViewOption(n), defaults[n]);
        view.SetViewOption(n, !defaults[n]);
        EXPECT_EQ(view.GetViewOption(n), !defaults[n]);
    }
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
    EXPECT_EQ(platform.timers.at(SceneView::kMessageTimer), 6000);
    view.ShowMessage("pick one", SceneView::kPickPromptTime);
    EXPECT_EQ(view.statusMessage, "pick one");
    EXPECT_EQ(platform.timers.at(SceneView::kMessageTimer), 1500);

    view.OnTimer(SceneView::kMessageTimer);
    EXPECT_TRUE(view.statusMessage.empty());
    EXPECT_TRUE(platform.timers.empty());
}

TEST_F(SceneViewTest, FollowBannerBlinksUntilTheMessageTimerEnds)
{
    platform.startTimer(SceneView::kBlinkOffTimer, SceneView::kBlinkTime);
    view.OnTimer(SceneView::kBlinkOffTimer);
    EXPECT_EQ(view.statusMessage, "");
    EXPECT_EQ(platform.timers, (std::map<int, int>{{SceneView::kBlinkOnTimer, 500}}));

    view.OnTimer(SceneView::kBlinkOnTimer);
    EXPECT_EQ(view.statusMessage, "TABLET CAM");
    EXPECT_EQ(platform.timers, (std::map<int, int>{{SceneView::kBlinkOffTimer, 500}}));

    platform.startTimer(SceneView::kMessageTimer, SceneView::kFollowBannerTime);
    view.OnTimer(SceneView::kMessageTimer);
    EXPECT_EQ(view.statusMessage, "");
    EXPECT_TRUE(platform.timers.empty());
}
