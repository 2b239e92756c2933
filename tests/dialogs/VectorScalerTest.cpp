/*
 * Checks how slider drags in the vector scaler change the lengths in renderSettings. init()
 * centres the sliders and takes the current values; onControl() applies a position while the
 * slider moves, and onSliderReleased() ends the drag, after which the slider is centred again. The
 * last test covers playback, which init() pauses and onClosed() restores.
 */
#include "dialogs/VectorScaler.h"

#include "render/RenderSettings.h"
#include "viewer/SceneViewSupport.h"

namespace {

using V = VectorScaler;

class VectorScalerTest : public SceneViewTest {
protected:
    // A drag of one slider to `position`, let go there.
    void drag(int slider, int position)
    {
        dialog.setPosition(slider, position);
        dialog.onControl(slider);
        dialog.onSliderReleased(slider);
    }

    VectorScaler dialog{view};
};

TEST_F(VectorScalerTest, OpensCentredWithTheCurrentValues)
{
    renderSettings.vectors.transVelocityLength = 0.0125f;
    renderSettings.pathLength = 25;
    dialog.init();
    EXPECT_EQ(dialog.position(V::kTrans), 250);
    EXPECT_EQ(dialog.position(V::kPath), 50);
    EXPECT_EQ(dialog.text(V::kTransText), "0.0125");
    EXPECT_EQ(dialog.text(V::kPathText), "25");
}

// Every drag scales from the value at its start: two full drags multiply.
TEST_F(VectorScalerTest, DragsMultiplyAndSlidersReturnToTheCentre)
{
    renderSettings.vectors.transVelocityLength = 2.0f;
    renderSettings.vectors.rotVelocityLength = 1.0f;
    dialog.init();
    drag(V::kTrans, 500);
    EXPECT_FLOAT_EQ(renderSettings.vectors.transVelocityLength, 3.5f);
    EXPECT_EQ(dialog.position(V::kTrans), 250);
    drag(V::kTrans, 500);
    // The factor is 1 + 0.003 * (position - 250), so position 500 gives 1.75. The second drag
    // starts from 3.5 and ends at 6.125, shown with three digits.
    EXPECT_FLOAT_EQ(renderSettings.vectors.transVelocityLength, 2.0f * 1.75f * 1.75f);
    EXPECT_EQ(dialog.text(V::kTransText), "6.12");
    drag(V::kRot, 1);
    // Position 1 is the far left: 1 - 0.003 * 249 = 0.253, so a vector length shrinks but never
    // reaches 0 in one drag.
    EXPECT_NEAR(renderSettings.vectors.rotVelocityLength, 0.253f, 1e-6);
    EXPECT_FLOAT_EQ(renderSettings.vectors.transVelocityLength, 2.0f * 1.75f * 1.75f) << "the others stay";
}

// While dragging the view follows every position, not only the release.
TEST_F(VectorScalerTest, TheViewRedrawsAsTheSliderMoves)
{
    renderSettings.vectors.fieldVelocityLength = 1.0f;
    dialog.init();
    for (int position : {300, 400, 200}) {
        // Set again in each pass, so that finding it false proves this very step asked for a new
        // frame.
        frameCacheValid = true;
        dialog.setPosition(V::kField, position);
        dialog.onControl(V::kField);
        EXPECT_FALSE(frameCacheValid);
    }
    // Position 200 gives 1 - 0.003 * 50 = 0.85 of the starting 1.0. Chaining the three positions
    // would give 1.15 * 1.45 * 0.85, about 1.42.
    EXPECT_FLOAT_EQ(renderSettings.vectors.fieldVelocityLength, 0.85f) << "from the base, not the last position";
    EXPECT_EQ(platform.redraws, 3);
}

TEST_F(VectorScalerTest, PathSliderCanSwitchPathsOff)
{
    renderSettings.pathLength = 25;
    dialog.init();
    drag(V::kPath, 1);
    EXPECT_EQ(renderSettings.pathLength, 0);
    EXPECT_EQ(dialog.text(V::kPathText), "0");
    // A length of 0 must not be a dead end: a mere factor on 0 would stay 0, yet this drag brings
    // the paths back.
    drag(V::kPath, 100);
    EXPECT_EQ(renderSettings.pathLength, 50);
}

TEST_F(VectorScalerTest, PlaybackPausesWhileOpen)
{
    view.playback.paused = false;
    dialog.init();
    EXPECT_TRUE(view.playback.paused);
    dialog.onClosed();
    EXPECT_FALSE(view.playback.paused);

    // Paused before: stays paused.
    view.playback.paused = true;
    dialog.init();
    dialog.onClosed();
    EXPECT_TRUE(view.playback.paused);
}

}  // namespace
