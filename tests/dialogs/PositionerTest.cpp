/*
 * Checks the window that chooses what the mouse moves in the view: the camera, the cone's position
 * or target, or one of two lights. Control runs both ways. Radios and buttons act on the view
 * through onControl(), and follow() brings the window up to date after keys have changed the view,
 * returning whether anything had to change.
 */
#include "dialogs/Positioner.h"

#include "render/RenderSettings.h"
#include "viewer/KeyCodes.h"
#include "viewer/SceneViewSupport.h"
#include "viewer/ViewController.h"

namespace {

using P = Positioner;

class PositionerTest : public SceneViewTest {
protected:
    // renderSettings is global, so its state is copied here and put back in the destructor;
    // otherwise cone changes would reach later tests.
    PositionerTest() { saved = renderSettings; }
    ~PositionerTest() override { renderSettings = saved; }

    // A click on a radio has two steps: the model checks it first, then onControl() reads that
    // state, so the order matters.
    void choose(int radio)
    {
        dialog.setChecked(radio, true);
        dialog.onControl(radio);
    }

    RenderSettings saved;
    Positioner dialog{view};
};

}  // namespace

TEST_F(PositionerTest, OpensInViewingModeWithTheConesAngle)
{
    view.particleSystem.coneAngle = 37.5;
    dialog.init();
    EXPECT_TRUE(dialog.checked(P::kViewing));
    EXPECT_FALSE(dialog.checked(P::kDrawCone));
    EXPECT_EQ(dialog.text(P::kConeAngle), "37.5");
}

// A radio acts only when it is the one selected; the view's mode shows.
TEST_F(PositionerTest, RadiosChooseWhatTheMouseMoves)
{
    const std::pair<int, int> radios[] = {{P::kConePosition, ModeMoveConePosition},
                                          {P::kConeTarget, ModeMoveConeTarget},
                                          {P::kLight1, ModeMoveLight1},
                                          {P::kLight2, ModeMoveLight2},
                                          {P::kViewing, ModeNavigate}};
    for (const auto& [radio, mode] : radios) {
        SCOPED_TRACE(radio);
        choose(radio);
        EXPECT_EQ(view.interactionMode, mode);
        EXPECT_TRUE(dialog.checked(radio));
    }
    // Light 2 is reported while unchecked, as a radio losing its selection is; acting on it would
    // wrongly replace the Light 1 mode just chosen.
    choose(P::kLight1);
    dialog.setChecked(P::kLight2, false);  // a radio being cleared
    dialog.onControl(P::kLight2);
    EXPECT_EQ(view.interactionMode, ModeMoveLight1);
}

TEST_F(PositionerTest, ButtonsPlaceTheCameraAndSetTheCone)
{
    renderSettings.conePosition = {1, 2, 3};
    renderSettings.coneTarget = {0, 0, 1};
    // A handle mode is chosen first so that the test can see Force Camera end it, returning both
    // the view and the radios to viewing.
    choose(P::kConeTarget);
    dialog.onControl(P::kForceCamera);
    EXPECT_FALSE(view.camera.orbit);
    EXPECT_EQ(view.interactionMode, ModeNavigate);
    EXPECT_TRUE(dialog.checked(P::kViewing));

    dialog.setChecked(P::kDrawCone, true);
    dialog.onControl(P::kDrawCone);
    EXPECT_TRUE(renderSettings.drawCameraCone);

    // Text is read as the number at its start, so "12.5deg" gives 12.5; text without a finite
    // number gives 0.
    const std::pair<const char*, double> angles[] = {{"45", 45}, {"", 0}, {"abc", 0}, {"nan", 0}, {"12.5deg", 12.5}};
    for (const auto& [typed, angle] : angles) {
        dialog.setText(P::kConeAngle, typed);
        dialog.onControl(P::kSetConeAngle);
        EXPECT_EQ(view.particleSystem.coneAngle, angle) << typed;
    }
}

// Keys in the view change what the open window shows: Escape ends a handle
// mode, O and the keypad's "/" switch the cone.
TEST_F(PositionerTest, FollowsTheKeysOfTheView)
{
    dialog.init();
    EXPECT_FALSE(dialog.follow());
    choose(P::kConePosition);
    // The choice was made in the window itself, so view and window already agree and there is
    // nothing to follow.
    EXPECT_FALSE(dialog.follow());

    // The key changes the view alone; the radios catch up only in the follow() call after it.
    view.KeyDown(Key::Escape);
    EXPECT_TRUE(dialog.follow());
    EXPECT_TRUE(dialog.checked(P::kViewing));
    EXPECT_FALSE(dialog.checked(P::kConePosition));

    // Either key flips the cone, so the second undoes the first. The repeated follow() must return
    // false, since the first call has already taken the change.
    for (int key : {int('O'), Key::NumpadDivide}) {
        const bool drawn = renderSettings.drawCameraCone;
        view.KeyDown(key);
        EXPECT_TRUE(dialog.follow()) << key;
        EXPECT_EQ(dialog.checked(P::kDrawCone), !drawn) << key;
        EXPECT_FALSE(dialog.follow()) << key;
    }
}
