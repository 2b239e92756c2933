// Picking, marking, hiding, following and the region selection through the
// view, as the user drives them, on a headless surface.

#include "GLTest.h"

#include "render/GLWindow.h"
#include "render/SetAllToSpheres.h"
#include "viewer/KeyCodes.h"
#include "viewer/SceneViewSupport.h"
#include "viewer/StatusLine.h"
#include "viewer/ViewController.h"

#include <numbers>

namespace {

// Drives a SceneView through its commands, keys, mouse calls and timers on a 320 x 160 headless
// surface, then checks mark states, status text, modes and pixels. The fixture loads a run of
// three particles over three frames and pins the camera, so that each test can press at known
// pixels. A command or key sets the interaction mode and the next press consumes it. Region and
// whole-view selections are only requested by the input and carried out by the next draw(), so
// those tests must draw before they look at the marks.
class SceneViewPickTest : public ::testing::Test {
protected:
    static constexpr int kW = 320, kH = 160;
    // Particle i of frame f stands at (i, f, 0); the camera looks at
    // (1, 0, 0) along -z from five units, so at frame 0 particles 0, 1 and
    // 2 are at x = 135, 160 and 185 on the middle row, 25 pixels a unit.
    static constexpr int kLeft = 135, kMiddle = 160, kRight = 185, kRow = 80;

    // The order matters: the surface comes first, the window is built on it and initialised, and
    // the view is given both before the load starts drawing. The overlay is switched off so that
    // pixel checks see only the particles and the background. A fatal assertion here makes the
    // framework skip the test body.
    void SetUp() override
    {
        std::string error;
        surface = HeadlessSurface::create(kW, kH, 0, error);
        ASSERT_TRUE(surface) << error;
        window = std::make_unique<GLWindow>(*surface);
        ASSERT_TRUE(window->InitGL());
        window->Resize(kW, kH);
        view.InitGL(*window, *surface);
        view.showOverlay = false;
        load(dir.write("run.dat", particleRun(3, 3)));
    }

    // Loads the run and looks at it as the class comment says.
    void load(const std::string& path)
    {
        view.StartLoad(path, false);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // The load goes on while the view draws, so the loop keeps calling DrawScene until the
        // loader is gone. The deadline turns a load that never ends into a failure instead of a
        // hang.
        while (view.jobs.dataLoader && std::chrono::steady_clock::now() < deadline) {
            view.DrawScene();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(view.jobs.dataLoader);
        setAllToSpheres(*view.shapeLibrary, view.particleSystem, 0.3);
        // Set after the load, so that whatever view the load left behind is overwritten and the
        // pixel constants hold. A test that loads a second file gets the same camera this way.
        OrbitCamera& c = view.camera;
        c.target = Vec3d{1, 0, 0};
        c.distance = 5;
        c.minZ = 0.1;
        c.maxZ = 100;
        c.azimuth = std::numbers::pi / 2;
        c.polar = std::numbers::pi / 2;
        c.projection = 0;
        c.stepsLeft = 0;
        view.playback.paused = true;
        view.playback.currentFrame = 0;
        draw();
    }

    void draw()
    {
        // The redraw is requested first because the next line needs DrawScene to report that it
        // drew, even when nothing has changed since the last picture.
        view.RequestRedraw();
        ASSERT_TRUE(view.DrawScene());
        ASSERT_TRUE(surface->swapBuffers());
    }

    // Mark states in particle order, so one comparison also shows that the neighbours of a picked
    // particle stayed as they were.
    std::vector<int> states() const
    {
        std::vector<int> s;
        for (int i = 0; i < view.particleSystem.particleCount(); ++i)
            s.push_back(view.particleSystem.record(i).markState);
        return s;
    }

    Rgb pixel(int x, int y) const
    {
        std::vector<unsigned char> rgb = surface->readPixels();
        // Three bytes a pixel, row after row, with y counted the same way as for the mouse. The
        // middle particle at (160, 80) starts at byte (80 * 320 + 160) * 3 = 77280. The
        // coordinates are not checked, so they must lie inside the picture.
        const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * kW + x) * 3];
        return {p[0], p[1], p[2]};
    }

    DisplayDefaults defaults;
    std::unique_ptr<HeadlessSurface> surface;
    std::unique_ptr<GLWindow> window;
    ScriptedPlatform platform;
    // Declared after the surface, the window and the platform, so it is destroyed before them; it
    // is handed references to all three.
    SceneView view{platform};
    TempDir dir;
};

// A dump's particles are named by the file's ids, not by their rows.
TEST_F(SceneViewPickTest, PicksNameADumpsIds)
{
    // The ids 58, 3 and 1001 are neither sorted nor equal to the rows 0, 1 and 2, so a message
    // built from the row would show. The middle pixel hits row 1, which is id 3, and the right one
    // hits row 2, id 1001.
    load(dir.write("ids.dump",
                   "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n3\nITEM: BOX BOUNDS pp pp pp\n"
                   "0 2\n0 1\n0 1\nITEM: ATOMS id x y z\n58 0 0 0\n3 1 0 0\n1001 2 0 0\n"));
    view.OnCommand(137);
    view.MouseDown(MouseButton::Left, kMiddle, kRow);
    EXPECT_EQ(view.status.text, "Particle number 3 selected.");
    view.OnCommand(32812);
    view.MouseDown(MouseButton::Left, kRight, kRow);
    EXPECT_EQ(view.status.text, "Particle number 1001 hidden.");
}

TEST_F(SceneViewPickTest, AMarkPickMarksTheParticleUnderThePointerAndSaysSo)
{
    ASSERT_TRUE(view.OnCommand(137));
    EXPECT_EQ(view.interactionMode, ModePickMark);
    EXPECT_EQ(view.status.text, "Pick particle for marking.");
    EXPECT_EQ(platform.timers.at(StatusLine::kMessageTimer), StatusLine::kPickPromptTime);
    view.MouseDown(MouseButton::Left, kMiddle, kRow);
    EXPECT_EQ(states(), (std::vector<int>{kUnmarked, kMarked, kUnmarked}));
    EXPECT_EQ(view.status.text, "Particle number 1 selected.");
    EXPECT_EQ(view.marks.markedParticles, std::vector<int>{1});
    EXPECT_EQ(view.interactionMode, ModeNavigate);
    // The pick uses up the press, so it must not also begin a camera drag.
    EXPECT_FALSE(view.dragging);
    // Drawn in the mark colour.
    draw();
    Rgb c = pixel(kMiddle, kRow);
    // Limits rather than exact values, since shading alters the colour. The grey background of 51
    // in each channel would fail all three checks.
    EXPECT_GT(c[0], 100);
    EXPECT_LT(c[1], 40);
    EXPECT_GT(c[2], 100);
    // Key P and the same particle again: it toggles back, and is listed again.
    EXPECT_TRUE(view.KeyDown('P'));
    view.MouseDown(MouseButton::Left, kMiddle, kRow);
    EXPECT_EQ(states(), (std::vector<int>{kUnmarked, kUnmarked, kUnmarked}));
    EXPECT_EQ(view.marks.markedParticles, (std::vector<int>{1, 1}));
}

TEST_F(SceneViewPickTest, APressOnNothingEndsTheModeQuietly)
{
    view.OnCommand(137);
    // Set by hand to show that a missed mark pick also drops a follow already under way. The
    // status text keeps the prompt, unlike a missed follow pick, which reports the miss.
    view.marks.followIndex = 2;
    view.MouseDown(MouseButton::Left, 5, 5);
    EXPECT_EQ(view.interactionMode, ModeNavigate);
    EXPECT_EQ(view.marks.followIndex, -1);
    EXPECT_EQ(view.status.text, "Pick particle for marking.");
    EXPECT_TRUE(view.marks.markedParticles.empty());
    // Outside the picture.
    view.OnCommand(137);
    view.MouseDown(MouseButton::Left, kW + 10, kRow);
    EXPECT_EQ(states(), (std::vector<int>{kUnmarked, kUnmarked, kUnmarked}));
}

TEST_F(SceneViewPickTest, AHidePickHidesAndTheHiddenCannotBePicked)
{
    ASSERT_TRUE(view.OnCommand(32812));
    EXPECT_EQ(view.interactionMode, ModePickHide);
    EXPECT_EQ(view.status.text, "Pick particle to hide.");
    view.MouseDown(MouseButton::Left, kRight, kRow);
    EXPECT_EQ(states(), (std::vector<int>{kUnmarked, kUnmarked, kHidden}));
    EXPECT_EQ(view.status.text, "Particle number 2 hidden.");
    // Only mark picks are listed; a hide pick changes the state alone.
    EXPECT_TRUE(view.marks.markedParticles.empty());
    draw();
    EXPECT_EQ(pixel(kRight, kRow), (Rgb{51, 51, 51}));
    // Key H: no message; the press finds nothing where the hidden one is.
    view.ShowMessage("x");
    EXPECT_TRUE(view.KeyDown('H'));
    EXPECT_EQ(view.interactionMode, ModePickHide);
    EXPECT_EQ(view.status.text, "x");
    view.MouseDown(MouseButton::Left, kRight, kRow);
    EXPECT_EQ(states()[2], kHidden);
    // Unmark All shows it again; F6 does what U does.
    view.particleSystem.setMarkState(0, kMarked);
    EXPECT_TRUE(view.KeyDown(Key::F6));
    EXPECT_EQ(states(), (std::vector<int>{kUnmarked, kUnmarked, kUnmarked}));
}

TEST_F(SceneViewPickTest, FollowKeepsThePickedParticleAtTheTarget)
{
    // This command is a toggle. With no follow it sets pickForFollow and borrows the mark pick
    // mode, so the next press both marks the particle and follows it; with a follow running it
    // releases the camera, as the end of the test shows.
    ASSERT_TRUE(view.OnCommand(32793));
    EXPECT_TRUE(view.marks.pickForFollow);
    EXPECT_EQ(view.interactionMode, ModePickMark);
    EXPECT_EQ(view.status.text, "Pick particle for follow mode.");
    view.MouseDown(MouseButton::Left, kLeft, kRow);
    EXPECT_EQ(view.marks.followIndex, 0);
    EXPECT_FALSE(view.marks.pickForFollow);
    EXPECT_EQ(view.status.text, "TABLET CAM");
    EXPECT_EQ(platform.timers.at(StatusLine::kBlinkOffTimer), StatusLine::kBlinkTime);
    EXPECT_EQ(platform.timers.at(StatusLine::kMessageTimer), StatusLine::kFollowBannerTime);
    EXPECT_EQ(states()[0], kMarked);
    EXPECT_EQ(view.marks.markedParticles, std::vector<int>{0});
    EXPECT_TRUE(platform.checks.at(32793));
    // The banner blinks.
    view.OnTimer(StatusLine::kBlinkOffTimer);
    EXPECT_EQ(view.status.text, "");
    view.OnTimer(StatusLine::kBlinkOnTimer);
    EXPECT_EQ(view.status.text, "TABLET CAM");
    // Over the next frames particle 0 (moving up one unit a frame) stays in
    // the middle of the picture.
    view.playback.paused = false;
    for (int frame = 1; frame <= 2; ++frame) {
        // Clearing the last tick time makes the next draw find a tick due at once, and it advances
        // by exactly one frame.
        view.playback.lastTickTime = {};
        draw();
        ASSERT_EQ(view.playback.currentFrame, frame);
        EXPECT_EQ(view.camera.target, (Vec3d{0, double(frame), 0}));
        // Paused so that the frame stays put during the pick. Particle 0 was at x = 135 before the
        // follow and is now hit at x = 160.
        view.playback.paused = true;
        view.OnCommand(137);
        view.MouseDown(MouseButton::Left, kMiddle, kRow);
        EXPECT_EQ(view.status.text, "Particle number 0 selected.");
        view.playback.paused = false;
        // Restored by hand, so the loop does not depend on what the mark pick does to the follow.
        // Frame 2 needs it to move the target from (0, 1, 0) to (0, 2, 0), and the command after
        // the loop needs a follow to release.
        view.marks.followIndex = 0;
    }
    // F again releases the camera.
    ASSERT_TRUE(view.OnCommand(32793));
    EXPECT_EQ(view.marks.followIndex, -1);
    EXPECT_EQ(view.status.text, "Camera released follow mode.");
}

// A follow pick that misses ends the follow asked for: the next pick marks.
TEST_F(SceneViewPickTest, AFollowPickThatMissesIsSaidAndForgotten)
{
    view.OnCommand(32793);
    view.MouseDown(MouseButton::Left, 2, 2);
    EXPECT_EQ(view.status.text, "No particle there.");
    EXPECT_FALSE(view.marks.pickForFollow);
    EXPECT_EQ(view.marks.followIndex, -1);
    view.OnCommand(137);
    view.MouseDown(MouseButton::Left, kLeft, kRow);
    EXPECT_EQ(view.marks.followIndex, -1);
    EXPECT_EQ(view.status.text, "Particle number 0 selected.");
}

TEST_F(SceneViewPickTest, EscapeForgetsAFollowPickThatWasAsked)
{
    view.OnCommand(32793);
    EXPECT_TRUE(view.KeyDown(Key::Escape));
    // Leaving the mode must clear this flag too; otherwise the mark pick below would be taken as
    // the follow pick asked for earlier.
    EXPECT_FALSE(view.marks.pickForFollow);
    view.OnCommand(137);
    view.MouseDown(MouseButton::Left, kLeft, kRow);
    EXPECT_EQ(view.marks.followIndex, -1);
}

TEST_F(SceneViewPickTest, ADoubleClickMarksExceptInTheMarkPickMode)
{
    view.MouseDoubleClick(MouseButton::Left, kLeft, kRow);
    EXPECT_EQ(states()[0], kMarked);
    EXPECT_EQ(view.status.text, "Particle number 0 selected.");
    EXPECT_EQ(view.marks.markedParticles, std::vector<int>{0});
    EXPECT_EQ(view.interactionMode, ModeNavigate);
    view.OnCommand(137);
    view.MouseDoubleClick(MouseButton::Left, kRight, kRow);
    EXPECT_EQ(states()[2], kUnmarked);
    EXPECT_EQ(view.interactionMode, ModePickMark);
    // On nothing: nothing.
    view.KeyDown(Key::Escape);
    view.MouseDoubleClick(MouseButton::Left, 3, 3);
    EXPECT_EQ(view.marks.markedParticles, std::vector<int>{0});
}

TEST_F(SceneViewPickTest, ARegionMarksTheVisibleParticlesInsideIt)
{
    view.KeyDown(Key::Semicolon);  // a stage-one key: not "handled"
    EXPECT_EQ(view.interactionMode, ModeSelectRegion);
    // The box runs from (152, 72) to (168, 88). The other two centres, at x = 135 and 185, lie 17
    // pixels beyond its sides, so only particle 1 can be marked.
    view.MouseDown(MouseButton::Left, kMiddle - 8, kRow - 8);
    view.MouseMove(kMiddle + 8, kRow + 8);
    view.MouseUp(MouseButton::Left, kMiddle + 8, kRow + 8);
    EXPECT_EQ(view.status.text, "Region marked.");
    // Releasing the button only leaves the request standing, although the message already says
    // marked. The next draw runs the selection and resets the request, with regionStartX back at
    // -1.
    EXPECT_TRUE(view.regionSelectionActive);
    EXPECT_EQ(view.interactionMode, ModeNavigate);
    draw();
    EXPECT_FALSE(view.regionSelectionActive);
    EXPECT_EQ(view.regionStartX, -1);
    EXPECT_EQ(states(), (std::vector<int>{kUnmarked, kMarked, kUnmarked}));
    EXPECT_EQ(view.lastVisibility.visible, 1);
    // The picture after the pass is the ordinary one, with the mark.
    Rgb c = pixel(kMiddle, kRow);
    EXPECT_GT(c[0], 100);
    EXPECT_LT(c[1], 40);
}

TEST_F(SceneViewPickTest, TheFullStopSelectsTheWholeView)
{
    // Points are switched on to show that the selection pass leaves the user's drawing option as
    // it found it.
    view.particleSystem.setOption(kUsePoints, 1);
    EXPECT_TRUE(view.KeyDown(Key::Period));
    draw();
    EXPECT_EQ(states(), (std::vector<int>{kMarked, kMarked, kMarked}));
    EXPECT_TRUE(view.particleSystem.getOption(kUsePoints));
    // Occluded ones, hidden: none here.
    view.particleSystem.clearMarks();
    // The three particles stand side by side, so none covers another. Selecting the occluded ones
    // to hide must therefore leave every state unmarked.
    view.visibility.selectOccluded = true;
    view.visibility.hides = true;
    view.visibility.marks = false;
    view.KeyDown(Key::Period);
    draw();
    EXPECT_EQ(states(), (std::vector<int>{kUnmarked, kUnmarked, kUnmarked}));
}

TEST_F(SceneViewPickTest, WithoutFrameBufferObjectsThePassSaysSoAndChangesNothing)
{
    GLCapabilities none = window->capabilities();
    none.framebufferObjects = false;
    // Overrides what the view believes the driver can do, so the refusal can be tested on any
    // machine. The message box comes from the draw, and the request is cleared there too, so it is
    // not repeated on each frame.
    view.visibilityCapabilities = none;
    view.KeyDown(Key::Period);
    draw();
    ASSERT_EQ(platform.messageBoxes.size(), 1u);
    EXPECT_EQ(platform.messageBoxes[0].second, "Visibility selection unsupported: no frame buffer objects.");
    EXPECT_EQ(states(), (std::vector<int>{kUnmarked, kUnmarked, kUnmarked}));
    EXPECT_FALSE(view.regionSelectionActive);
}

// Uses no fixture, so the view never gets a window or surface. A pick must then return -1, and a
// press must still end the pick mode.
TEST(SceneViewPickWithoutGL, PicksFindNothingBeforeTheView)
{
    DisplayDefaults defaults;
    ScriptedPlatform platform;
    SceneView view{platform};
    EXPECT_EQ(view.PickParticle(10, 10, kMarked), -1);
    view.OnCommand(137);
    view.MouseDown(MouseButton::Left, 10, 10);
    EXPECT_EQ(view.interactionMode, ModeNavigate);
}

}  // namespace

namespace {

TEST_F(SceneViewPickTest, TheRectangleShowsWhileDragged)
{
    // The rectangle belongs to the overlay that SetUp switched off. No button release follows, so
    // the drag is still open when the picture is drawn.
    view.showOverlay = true;
    view.KeyDown(Key::Semicolon);
    view.MouseDown(MouseButton::Left, 10, 10);
    view.MouseMove(60, 50);
    draw();
    // The mark colour at a fifth over the grey background.
    Rgb c = pixel(30, 30);
    // Blending a fifth over grey 51 gives 0.8 * 51 + 0.2 * 255 = 91.8 for a full channel and 40.8
    // for an empty one, hence the limits 80 and 50. The pixel at x = 80 is past the right edge at
    // 60 and stays grey.
    EXPECT_GT(c[0], 80);
    EXPECT_LT(c[1], 50);
    EXPECT_EQ(pixel(80, 30), (Rgb{51, 51, 51}));
}

}  // namespace
