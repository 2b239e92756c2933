/*
 * Checks how a SceneView plays a loaded run: which frame comes next, when a picture is drawn, when
 * a frame is to be saved and what the rate text says. The tests set playback, option and camera
 * fields directly, then either call AdvanceFrame for one step or go through PrepareScene, which
 * takes the time as an argument, so no test waits for a real frame period. Rows of a case table
 * share one view, so state left by one row reaches the next unless it is set again.
 */
#include "SceneViewSupport.h"

#include <cmath>

namespace {

using Ms = std::chrono::milliseconds;

// A view with a run of four frames of three particles loaded.
class PlaybackTest : public SceneViewTest {
protected:
    // Frames are numbered 0 to 3 and particle i of frame f sits at (i, f, 0); the expected frames
    // and camera targets below rest on this.
    void SetUp() override { loadToEnd(dir.write("run.dat", particleRun(4, 3))); }

    // A picture `ms` after the load started, on a 200 x 100 view.
    bool picture(int ms) { return view.PrepareScene(view.jobs.loadStartTime + Ms(ms), 200, 100); }
};

// From frame 2, forward play gives 3 and then stays there or, with repeat on, wraps to 0 and goes
// on to 1. Reverse play mirrors this at frame 0.
TEST_F(PlaybackTest, DirectionAndRepeatAtTheEnds)
{
    struct Case {
        bool paused, reverse, repeat;
        int start;
        int frames[3];
    } cases
        [] =
            {
                {true, false, false, 2, {2, 2, 2}},
                {false, false, false, 2, {3, 3, 3}},  // held at the last frame, still playing
                {false, false, true, 2, {3, 0, 1}},
                {false, true, false, 1, {0, 0, 0}},
                {false, true, true, 1, {0, 3, 2}},
            };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " reverse " << c.reverse << " repeat " << c.repeat);
        view.playback.paused = c.paused;
        view.options.reversePlay = c.reverse;
        view.options.repeatPlay = c.repeat;
        view.playback.currentFrame = c.start;
        for (int expected : c.frames) {
            // The result is true for a paused or held view as well, so it does not tell whether
            // the frame moved.
            EXPECT_TRUE(view.AdvanceFrame());
            EXPECT_EQ(view.playback.currentFrame, expected);
        }
        EXPECT_EQ(view.playback.paused, c.paused);
        EXPECT_FALSE(view.saveFrameRequest);
    }
}

// A save is asked for when the advance reaches a new frame without wrapping.
TEST_F(PlaybackTest, RecordingSavesEachNewFrameOnce)
{
    // Each row: whether the advance asks for a save; the capture clears it.
    struct Case {
        bool reverse, repeat;
        int start;
        bool saves[3];
    } cases[] = {
        {false, false, 1, {true, true, false}},  // 2, 3, then 3 held: not saved again
        {false, true, 2, {true, false, true}},   // 3, wrapped to 0: not saved, 1
        {true, false, 1, {true, false, false}},  // 0, then held
        {true, true, 0, {false, true, true}},    // wrapped to 3, 2, 1
    };
    view.options.recordFrames = true;
    view.playback.paused = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " reverse " << c.reverse << " repeat " << c.repeat);
        view.options.reversePlay = c.reverse;
        view.options.repeatPlay = c.repeat;
        view.playback.currentFrame = c.start;
        for (bool save : c.saves) {
            view.AdvanceFrame();
            EXPECT_EQ(view.saveFrameRequest, save) << "at frame " << view.playback.currentFrame;
            // Left set, the flag from one advance would still read true at a held or wrapped
            // frame, where false is expected.
            view.saveFrameRequest = false;
        }
    }
    // Not recording: a save asked for by hand survives playback.
    view.options.recordFrames = false;
    // The last row leaves reverse and repeat on, so this advance really changes the frame, from 3
    // to 2, and must still leave the flag alone.
    view.saveFrameRequest = true;
    view.playback.currentFrame = 3;
    view.AdvanceFrame();
    EXPECT_TRUE(view.saveFrameRequest);
}

TEST_F(PlaybackTest, SpeedLimit)
{
    struct Case {
        // Frames a second. 100 means no limit and gives a period of 0; the lower values give 1 /
        // speed in seconds.
        double speed;
        double period;
    } speeds[] = {{100, 0}, {10, 0.1}, {1, 1}, {99, 1 / 99.0}};
    for (const Case& c : speeds) {
        view.SetMaxSpeed(c.speed);
        EXPECT_DOUBLE_EQ(view.playback.minFramePeriod, c.period) << c.speed;
    }

    // At 10 frames a second: (milliseconds, redraw requested) -> drawn, frame.
    struct Step {
        // The rows build on each other. With a period of 100 ms, 1050 is too soon after the
        // advance at 1000, 1060 is drawn on request but stays at frame 1, 1099 is again too soon,
        // and 1160 moves on to frame 2.
        int ms;
        bool redraw;
        bool drawn;
        int frame;
    } steps[] = {
        {1000, false, true, 1},  {1050, false, false, 1}, {1060, true, true, 1},
        {1099, false, false, 1}, {1160, false, true, 2},  {1200, false, false, 2},
    };
    view.SetMaxSpeed(10);
    view.playback.paused = false;
    view.playback.currentFrame = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        view.redrawRequested = s.redraw;
        EXPECT_EQ(picture(s.ms), s.drawn);
        EXPECT_EQ(view.playback.currentFrame, s.frame);
        // A drawn picture answers the request; a refused one keeps nothing.
        EXPECT_FALSE(view.redrawRequested && s.drawn);
    }

    // Unlimited: every picture advances.
    view.SetMaxSpeed(100);
    // Three pictures 1 ms apart then end exactly at frame 3, the last of the run.
    view.playback.currentFrame = 0;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(picture(1200 + i));
        EXPECT_EQ(view.playback.currentFrame, i);
    }
}

TEST_F(PlaybackTest, StepsAndJumpsClampToTheLoadedFrames)
{
    struct Case {
        int start;
        // True adds n to the current frame, false takes n as the frame itself. Both are clamped to
        // 0..3: 2 - 4 becomes 0, and a set to 9 becomes 3.
        bool step;
        int n;
        int frame;
    } cases[] = {
        {1, true, 1, 2},  {1, true, -1, 0}, {0, true, -1, 0}, {3, true, 1, 3},
        {2, true, -4, 0}, {0, true, 4, 3},  {0, false, 2, 2}, {0, false, 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << (c.step ? " step " : " set ") << c.n);
        view.playback.currentFrame = c.start;
        c.step ? view.StepFrame(c.n) : view.SetFrame(c.n);
        EXPECT_EQ(view.playback.currentFrame, c.frame);
    }

    // A jump to the end during playback keeps playing there.
    view.playback.paused = false;
    view.playback.currentFrame = 1;
    // 1 + 4 is clamped to 3, and with repeat off the advance holds it there.
    view.StepFrame(4);
    view.AdvanceFrame();
    EXPECT_EQ(view.playback.currentFrame, 3);
    EXPECT_FALSE(view.playback.paused);
    // A jump while playing goes on from there at the next picture.
    view.SetFrame(1);
    view.AdvanceFrame();
    EXPECT_EQ(view.playback.currentFrame, 2);
}

// With no run loaded the last frame is -1, and this upper bound wins over 0: a step from 0 to 1
// and a set to 0 both end at -1.
TEST_F(SceneViewTest, WithNoFramesTheClampsMeetAtMinusOneOrZero)
{
    view.StepFrame(1);
    EXPECT_EQ(view.playback.currentFrame, -1);
    view.playback.currentFrame = 0;
    view.SetFrame(0);
    EXPECT_EQ(view.playback.currentFrame, -1);

    // Playing from -1 lands on 0 either way, which draws no particles.
    view.playback.paused = false;
    for (bool repeat : {false, true}) {
        view.options.repeatPlay = repeat;
        view.playback.currentFrame = -1;
        EXPECT_TRUE(view.AdvanceFrame());
        EXPECT_EQ(view.playback.currentFrame, 0) << repeat;
    }
}

// The rate is the number of pictures divided by the time from the first to the newest, so 4
// pictures over 1.25 seconds give 3.2. The text was written at 2000, so it still says 3.00 at 2250
// and takes the new rate at 3100.
TEST_F(PlaybackTest, DrawingRateTextChangesAtMostOnceASecond)
{
    EXPECT_EQ(view.playback.fpsText, "FPS");
    // (milliseconds, rate, text)
    struct Step {
        int ms;
        double fps;
        const char* text;
    } steps[] = {
        {1000, 0, "0.00 FPS"},  // one picture has no rate
        {1500, 4, "0.00 FPS"},  // two in half a second, not yet shown
        {2000, 3, "3.00 FPS"}, {2250, 4 / 1.25, "3.00 FPS"}, {3100, 5 / 2.1, "2.38 FPS"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        ASSERT_TRUE(picture(s.ms));
        EXPECT_DOUBLE_EQ(view.playback.fps, s.fps);
        EXPECT_EQ(view.playback.fpsText, s.text);
    }
}

TEST_F(PlaybackTest, DrawingRateOverTheLastHundredPictures)
{
    for (int i = 0; i < 150; ++i)
        picture(1000 + 10 * i);
    // 100 pictures 10 ms apart have 99 gaps between them, hence 100 / 0.99. The text was last
    // written at 2000 ms, when the window was already full, so it shows the same rate.
    EXPECT_EQ(view.playback.fpsWindow.size(), 100u);
    EXPECT_DOUBLE_EQ(view.playback.fps, 100 / 0.99);
    EXPECT_EQ(view.playback.fpsText, "101.01 FPS");
}

TEST_F(PlaybackTest, CameraBeforeThePicture)
{
    view.spinRate = -4;
    view.camera.azimuth = 1.0;
    view.marks.followIndex = 2;
    view.playback.currentFrame = 2;
    ASSERT_TRUE(picture(1000));
    // One picture turns the camera by 0.0025 for each unit of spin rate, here from 1.0 to 0.99.
    EXPECT_DOUBLE_EQ(view.camera.azimuth, 1.0 - 4 * 0.0025);
    EXPECT_DOUBLE_EQ(view.camera.aspect, 2.0);
    // Particle 2 of frame 2 sits at (2, 2, 0).
    EXPECT_DOUBLE_EQ(view.camera.target[0], 2.0);
    EXPECT_DOUBLE_EQ(view.camera.target[1], 2.0);
    // The camera spins here, but without recording that asks for no save.
    EXPECT_FALSE(view.saveFrameRequest);

    // A particle that is not loaded leaves the target where it was.
    view.marks.followIndex = 7;
    view.camera.SetTarget(0.5, 0.5, 0.5);
    ASSERT_TRUE(picture(1001));
    EXPECT_DOUBLE_EQ(view.camera.target[0], 0.5);
}

// Nothing here starts playback, so the camera's movement alone decides: a still camera asks for no
// save, a spin or remaining flight steps do.
TEST_F(PlaybackTest, RecordingSavesSpinAndFlightSteps)
{
    view.options.recordFrames = true;
    struct Case {
        int spin;
        int flightSteps;
        bool save;
    } cases[] = {{0, 0, false}, {3, 0, true}, {0, 5, true}};
    int ms = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spin " << c.spin << " flight " << c.flightSteps);
        view.spinRate = c.spin;
        view.camera.stepsLeft = c.flightSteps;
        view.saveFrameRequest = false;
        ASSERT_TRUE(picture(ms += 10));
        EXPECT_EQ(view.saveFrameRequest, c.save);
    }
}

// waitForLoad does not poll, so the two pictures make the completion ticks that loadToEnd makes by
// hand. The 1.5 seconds are the time passed to the second picture less loadStartTime.
TEST_F(SceneViewTest, PictureReportsAFinishedLoadOverTwoPictures)
{
    view.StartLoad(dir.write("run.dat", particleRun(2, 3)), false);
    waitForLoad();
    auto now = view.jobs.loadStartTime;
    EXPECT_TRUE(view.PrepareScene(now, 10, 10));
    EXPECT_EQ(view.status.text, "Reticulating splines...");
    EXPECT_TRUE(view.PrepareScene(now + Ms(1500), 10, 10));
    EXPECT_EQ(view.status.text, "File load completed in 1.5 seconds.  Loaded 3 particles, 2 frames.");
}

// The step buttons pause a playing view, the jumps to either end let it play on, and StartStop
// changes only the paused state.
TEST_F(PlaybackTest, ButtonsWorkWithoutAPanel)
{
    struct Case {
        void (SceneView::*button)();
        int start;
        bool paused;
        int frame;
        bool pausedAfter;
    } cases[] = {
        {&SceneView::FirstFrame, 2, false, 0, false}, {&SceneView::StepBack, 2, false, 1, true},
        {&SceneView::StartStop, 2, true, 2, false},   {&SceneView::StepForward, 2, false, 3, true},
        {&SceneView::LastFrame, 1, false, 3, false},
    };
    for (const Case& c : cases) {
        view.playback.currentFrame = c.start;
        view.playback.paused = c.paused;
        (view.*c.button)();
        EXPECT_EQ(view.playback.currentFrame, c.frame) << c.start;
        EXPECT_EQ(view.playback.paused, c.pausedAfter) << c.start;
    }
}

TEST_F(SceneViewTest, SpeedLimitCountsFromTheLoadStart)
{
    view.SetMaxSpeed(1);
    loadToEnd(dir.write("run.dat", particleRun(2, 1)));
    // A pending redraw request would get the picture at 500 ms drawn despite the limit of one a
    // second.
    view.redrawRequested = false;
    EXPECT_FALSE(view.PrepareScene(view.jobs.loadStartTime + Ms(500), 10, 10));
    EXPECT_TRUE(view.PrepareScene(view.jobs.loadStartTime + Ms(1000), 10, 10));
}

}  // namespace
