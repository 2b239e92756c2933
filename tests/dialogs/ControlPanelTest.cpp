/*
 * Exercises the playback control panel against a loaded run, both through its own handlers and
 * through the pictures the view prepares. Button, check box and slider calls change the view's
 * playback state and options, and the panel then shows the result in its text and position fields.
 * In the other direction, preparing a picture can advance the frame, refresh the panel, or hide
 * and show it during recording. Times are passed in by the tests, so frame pacing does not depend
 * on the real clock.
 */
#include "dialogs/ControlPanel.h"

#include "viewer/SceneViewSupport.h"

namespace {

using Ms = std::chrono::milliseconds;

// A panel on a view with four frames loaded.
class ControlPanelTest : public SceneViewTest {
protected:
    void SetUp() override
    {
        // Loading comes first because the panel takes its frame count and texts from the view when
        // it is built.
        loadToEnd(dir.write("run.dat", particleRun(4, 2)));
        auto owned = std::make_unique<ControlPanel>(view);
        // The view becomes the owner, so this plain pointer is good only while view.controlDialog
        // keeps the same panel.
        panel_ = owned.get();
        view.controlDialog = std::move(owned);
    }

    ControlPanel& panel() { return *panel_; }
    // Prepares a picture as if ms milliseconds had passed since the load started; false means the
    // view refused to make one.
    bool picture(int ms) { return view.PrepareScene(view.jobs.loadStartTime + Ms(ms), 10, 10); }

private:
    ControlPanel* panel_ = nullptr;
};

TEST_F(ControlPanelTest, StartsFromTheView)
{
    EXPECT_EQ(panel().speedPosition, 0);
    EXPECT_EQ(panel().speedText, "Unlimited");
    // The text counts frames from 1, while the slider runs from 0 to the frame count less one.
    EXPECT_EQ(panel().positionText, "Frame 1/4");
    EXPECT_EQ(panel().positionMax, 3);
    EXPECT_EQ(panel().position, 0);
    EXPECT_EQ(panel().startText, "Start");
    EXPECT_FALSE(panel().reverseChecked);

    view.options.repeatPlay = true;
    ControlPanel other(view);
    EXPECT_TRUE(other.repeatChecked);
}

TEST_F(ControlPanelTest, PlaybackButtons)
{
    using P = ControlPanel;
    // First and Last jump but leave playing or paused as it was. Back and Forward step one frame,
    // always pause, and stop at frames 0 and 3 without wrapping. Start just flips the paused
    // state.
    struct Case {
        int button;
        int start;
        bool paused;
        int frame;
        bool pausedAfter;
        const char* startText;
    } cases[] = {
        {P::kFirst, 2, false, 0, false, "Stop"},   {P::kFirst, 2, true, 0, true, "Start"},
        {P::kLast, 1, false, 3, false, "Stop"},    {P::kLast, 1, true, 3, true, "Start"},
        {P::kBack, 2, false, 1, true, "Start"},    {P::kBack, 0, true, 0, true, "Start"},
        {P::kForward, 2, false, 3, true, "Start"}, {P::kForward, 3, true, 3, true, "Start"},
        {P::kStart, 1, true, 1, false, "Stop"},    {P::kStart, 1, false, 1, true, "Start"},
    };
    view.status.text.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " from " << c.start << " paused " << c.paused);
        view.playback.currentFrame = c.start;
        view.playback.paused = c.paused;
        EXPECT_TRUE(panel().onButton(c.button));
        EXPECT_EQ(view.playback.currentFrame, c.frame);
        EXPECT_EQ(view.playback.paused, c.pausedAfter);
        EXPECT_EQ(panel().startText, c.startText);
        EXPECT_EQ(panel().position, c.frame);
    }
    // The message about halting belongs to recording, so plain playback must leave the line empty.
    EXPECT_TRUE(view.status.text.empty());
}

TEST_F(ControlPanelTest, OtherButtonsAndUnknownControls)
{
    view.options.recordFrames = true;
    // The option was changed directly on the view, so the panel has to be told to read it again.
    panel().refresh();
    EXPECT_EQ(panel().startText, "Record");
    panel().onButton(ControlPanel::kStart);
    EXPECT_EQ(view.status.text, "Press 'ESC' or 'C' to halt recording.");
    EXPECT_EQ(platform.timers.at(StatusLine::kMessageTimer), 6000);
    EXPECT_EQ(panel().startText, "Stop");

    view.status.text.clear();
    panel().onButton(ControlPanel::kMarkParticle);
    EXPECT_EQ(view.interactionMode, 4);
    EXPECT_TRUE(view.status.text.empty());
    panel().onButton(ControlPanel::kSaveFrame);
    EXPECT_TRUE(view.saveFrameRequest);

    // Each handler returns false for a control of another kind, so an id sent to the wrong one is
    // reported as not handled.
    EXPECT_FALSE(panel().onButton(ControlPanel::kSpeedSlider));
    EXPECT_FALSE(panel().onCheck(ControlPanel::kStart, true));
    EXPECT_FALSE(panel().onSlider(ControlPanel::kSpeedText, 3));
}

TEST_F(ControlPanelTest, CheckBoxesSetDirectionAndRepeat)
{
    panel().onCheck(ControlPanel::kReverse, true);
    panel().onCheck(ControlPanel::kRepeat, true);
    EXPECT_TRUE(view.options.reversePlay);
    EXPECT_TRUE(view.options.repeatPlay);
    panel().onCheck(ControlPanel::kReverse, false);
    EXPECT_FALSE(view.options.reversePlay);
    EXPECT_FALSE(panel().reverseChecked);
    EXPECT_TRUE(panel().repeatChecked);
}

TEST_F(ControlPanelTest, SpeedSlider)
{
    // The rate is 100 less the position: 90 gives 10 frames a second and a period of 0.1. Position
    // 0 is the exception, meaning no limit and a period of 0.
    struct Case {
        int position;
        const char* text;
        double period;
    } cases[] = {{0, "Unlimited", 0},
                 {90, "10 frames/second", 0.1},
                 {99, "1 frames/second", 1},
                 {1, "99 frames/second", 1 / 99.0}};
    for (const Case& c : cases) {
        EXPECT_TRUE(panel().onSlider(ControlPanel::kSpeedSlider, c.position));
        EXPECT_EQ(panel().speedText, c.text);
        EXPECT_DOUBLE_EQ(view.playback.minFramePeriod, c.period) << c.position;
    }
}

TEST_F(ControlPanelTest, PositionSliderWhilePlaying)
{
    view.playback.paused = false;
    // 9 is past the end of four frames and is held at the last index, 3.
    panel().onSlider(ControlPanel::kPositionSlider, 9);
    EXPECT_EQ(view.playback.currentFrame, 3);
    panel().onSlider(ControlPanel::kPositionSlider, 1);
    EXPECT_EQ(panel().positionText, "Frame 2/4");
    // Playback goes on from the frame the slider chose, 1, to frame 2, and the panel follows.
    ASSERT_TRUE(picture(1000));
    EXPECT_EQ(view.playback.currentFrame, 2);
    EXPECT_EQ(panel().position, 2);
    EXPECT_FALSE(view.playback.paused);
}

TEST_F(SceneViewTest, PanelWithNoFrames)
{
    ControlPanel panel(view);
    EXPECT_EQ(panel.positionText, "Frame 0/0");
    // Same rule as with data, frame count less one, so an empty view gives -1.
    EXPECT_EQ(panel.positionMax, -1);
}

TEST_F(ControlPanelTest, HiddenWhileRecordingFramesAreMade)
{
    view.options.recordFrames = true;
    view.playback.paused = false;
    // This picture moves playback to frame 1, which the hidden panel shows only once it is back.
    ASSERT_TRUE(picture(1000));
    EXPECT_FALSE(platform.dialogs.at(DialogId::Control));
    EXPECT_FALSE(view.controlDialogLive);
    // Not refreshed while hidden.
    EXPECT_EQ(panel().position, 0);

    // Paused with a save still pending: stays hidden.
    view.playback.paused = true;
    ASSERT_TRUE(picture(1001));
    EXPECT_FALSE(platform.dialogs.at(DialogId::Control));

    // Clearing the request stands for the save being done; the next picture may then bring the
    // panel back, still paused at frame 1.
    view.saveFrameRequest = false;
    ASSERT_TRUE(picture(1002));
    EXPECT_TRUE(platform.dialogs.at(DialogId::Control));
    EXPECT_TRUE(view.controlDialogLive);
    EXPECT_EQ(panel().position, 1);
    EXPECT_EQ(panel().startText, "Record");

    // Playing without recording never hides it.
    view.options.recordFrames = false;
    view.playback.paused = false;
    // Emptied so that any later call to show or hide a dialog would leave an entry.
    platform.dialogs.clear();
    ASSERT_TRUE(picture(1003));
    EXPECT_TRUE(platform.dialogs.empty());
    EXPECT_EQ(panel().position, 2);
}

TEST_F(ControlPanelTest, ShowControlDialogCommand)
{
    view.OnCommand(143);
    EXPECT_TRUE(platform.dialogs.at(DialogId::Control));
}

TEST_F(ControlPanelTest, RefusedPictureStillRefreshesThePanel)
{
    // At this speed a picture 100 ms after the last comes too early and is refused, but the frame
    // set by hand must still reach the panel.
    view.SetMaxSpeed(1);
    ASSERT_TRUE(picture(1000));
    view.playback.currentFrame = 2;
    EXPECT_FALSE(picture(1100));
    EXPECT_EQ(panel().positionText, "Frame 3/4");
}

}  // namespace
