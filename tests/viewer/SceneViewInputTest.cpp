// Keys, mouse and wheel as the window forwards them to the view.

#include "SceneViewSupport.h"
#include "viewer/KeyCodes.h"
#include "viewer/ViewController.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kUseLightingCommand = 32787;

class SceneViewInputTest : public SceneViewTest {
protected:
    // Sends one press, one move and one release. The single move covers the whole distance, so the
    // expected values below follow from the two end points.
    void drag(MouseButton button, int x0, int y0, int x1, int y1)
    {
        view.MouseDown(button, x0, y0);
        view.MouseMove(x1, y1);
        view.MouseUp(button, x1, y1);
    }
};

// Keys change the same state as menu commands, so a handled key has to update the check marks and
// drop the cached frame as well.
TEST_F(SceneViewInputTest, AHandledKeySyncsTheMenuChecks)
{
    bool lighting = view.particleSystem.getOption(kUseLighting) != 0;
    EXPECT_TRUE(view.KeyDown('L'));
    EXPECT_EQ(view.particleSystem.getOption(kUseLighting) != 0, !lighting);
    // Asked first because operator[] below would quietly add a false entry if the mark had never
    // been set.
    ASSERT_TRUE(platform.checks.count(kUseLightingCommand));
    EXPECT_EQ(platform.checks[kUseLightingCommand], !lighting);
    EXPECT_FALSE(frameCacheValid);
}

// Escape must not stop at the first thing it can leave: full screen, the recording and the light
// mode all end with a single press.
TEST_F(SceneViewInputTest, EscapeLeavesFullScreenAndPausesARecordingInOnePress)
{
    platform.fullScreen = true;
    view.options.recordFrames = true;
    view.playback.paused = false;
    view.interactionMode = ModeMoveLight1;
    view.KeyDown(Key::Escape);
    EXPECT_FALSE(platform.fullScreen);
    EXPECT_TRUE(view.playback.paused);
    EXPECT_EQ(view.interactionMode, ModeNavigate);
}

TEST_F(SceneViewInputTest, KeyUpStopsTheSpinThatTheKeyStarted)
{
    view.KeyDown(Key::Right);
    EXPECT_GT(view.camera.stepsLeft, 0);
    view.KeyUp(Key::Right);
    EXPECT_EQ(view.camera.stepsLeft, 0);
}

// Only the sign of the delta counts. From 600 a positive delta divides by 1.5 and gives 400,
// whether it is 120 or 1; a negative one multiplies and gives 900, and zero is treated like a
// negative one.
TEST_F(SceneViewInputTest, WheelZoomsByAFactorWhateverTheDelta)
{
    struct Case {
        int delta;
        double distance;
    };
    for (Case c : {Case{120, 400}, Case{1, 400}, Case{-120, 900}, Case{0, 900}}) {
        view.camera.SetDistance(600);
        view.MouseWheel(c.delta);
        EXPECT_NEAR(view.camera.distance, c.distance, 1e-9) << c.delta;
    }
    EXPECT_TRUE(view.redrawRequested);
}

TEST_F(SceneViewInputTest, NavigationDragsTheCameraOnlyWhileAButtonIsHeld)
{
    double azimuth = view.camera.azimuth;
    view.MouseMove(10, 10);
    EXPECT_EQ(view.camera.azimuth, azimuth);
    // Fifty pixels to the left turn the camera by -0.5, that is 0.01 for each pixel.
    drag(MouseButton::Left, 100, 100, 50, 100);
    EXPECT_NEAR(view.camera.azimuth, azimuth - 0.5, 1e-9);
    EXPECT_FALSE(view.dragging);
}

TEST_F(SceneViewInputTest, PositionerModesMoveTheirPointInsteadOfTheCamera)
{
    // The picture's width comes from the picture prepared, as the window draws it.
    view.PrepareScene(std::chrono::steady_clock::now(), 640, 480);
    EXPECT_EQ(view.viewWidth, 640);
    EXPECT_EQ(view.viewHeight, 480);
    view.camera.SetDistance(600);
    view.camera.azimuth = 0.3;
    view.viewController->SetInteractionMode(ModeMoveConePosition);
    Vec3 start = renderSettings.conePosition;
    drag(MouseButton::Left, 300, 200, 200, 200);
    // The point moves along the horizontal direction at right angles to the view. The 100 pixels
    // dragged in a picture 640 wide, at distance 600, give 1.5 * 600 * 100 / 640 = 140.625.
    double side = 0.3 + std::numbers::pi / 2;
    EXPECT_NEAR(renderSettings.conePosition.x, start.x + std::cos(side) * 140.625, 1e-3);
    EXPECT_NEAR(renderSettings.conePosition.z, start.z + std::sin(side) * 140.625, 1e-3);
    EXPECT_NEAR(view.camera.azimuth, 0.3, 1e-12);
    // The middle button neither pans nor moves the point.
    Vec3 moved = renderSettings.conePosition;
    drag(MouseButton::Middle, 300, 200, 100, 50);
    EXPECT_EQ(renderSettings.conePosition.x, moved.x);
    EXPECT_EQ(renderSettings.conePosition.y, moved.y);
    // Unlike region selection, the positioner mode remains active after a drag.
    EXPECT_EQ(view.interactionMode, ModeMoveConePosition);
}

TEST_F(SceneViewInputTest, RegionModeMarksTheDraggedRectangleAndReturnsToNavigation)
{
    view.KeyDown(Key::Semicolon);
    ASSERT_EQ(view.interactionMode, ModeSelectRegion);
    drag(MouseButton::Left, 10, 20, 110, 80);
    EXPECT_EQ(view.regionStartX, 10);
    EXPECT_EQ(view.regionStartY, 20);
    EXPECT_EQ(view.regionEndX, 110);
    EXPECT_EQ(view.regionEndY, 80);
    EXPECT_TRUE(view.regionSelectionActive);
    // The rectangle is completed on release, which also ends the mode, so the next drag turns the
    // camera again.
    EXPECT_EQ(view.status.text, "Region marked.");
    EXPECT_EQ(view.interactionMode, ModeNavigate);
}

TEST_F(SceneViewInputTest, APickModeLastsOnePressAndStartsNoDrag)
{
    view.KeyDown('H');
    ASSERT_EQ(view.interactionMode, ModePickHide);
    view.MouseDown(MouseButton::Left, 5, 5);
    EXPECT_EQ(view.interactionMode, ModeNavigate);
    EXPECT_FALSE(view.dragging);
    // A marking pick that hits nothing also gives up the particle being followed, so an index is
    // set here to see it go to -1.
    view.marks.followIndex = 3;
    view.interactionMode = ModePickMark;
    view.MouseDown(MouseButton::Left, 5, 5);
    EXPECT_EQ(view.interactionMode, ModeNavigate);
    EXPECT_EQ(view.marks.followIndex, -1);
    EXPECT_FALSE(view.dragging);
}

}  // namespace
