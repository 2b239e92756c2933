/*
 * Puts known values into renderSettings.surfaceMapScale and the global surfaceMapMaximum, opens
 * the dialog on them with init(), edits its controls and checks what onOk() writes back.
 */
#include "dialogs/SurfaceMapDialog.h"

#include "data/SurfaceMap.h"
#include "viewer/SceneViewSupport.h"

namespace {

using M = SurfaceMapDialog;

class SurfaceMapDialogTest : public SceneViewTest {
protected:
    // surfaceMapMaximum is global and outlives the fixture, so it goes back to 1 before and after
    // each test to keep one test's value out of the next.
    SurfaceMapDialogTest() { surfaceMapMaximum = 1.0f; }
    ~SurfaceMapDialogTest() override { surfaceMapMaximum = 1.0f; }

    SurfaceMapDialog dialog{view};
};

TEST_F(SurfaceMapDialogTest, ShowsAndStoresTheScaleAndMaximum)
{
    renderSettings.surfaceMapScale = 2;
    surfaceMapMaximum = 12.5f;
    dialog.init();
    EXPECT_TRUE(dialog.checked(M::kSquareRoot));
    EXPECT_FALSE(dialog.checked(M::kLinear));
    EXPECT_EQ(dialog.text(M::kMaximum), "12.5");

    dialog.setChecked(M::kLogarithmic, true);
    // Without a range test, as typed.
    dialog.setText(M::kMaximum, "-3");
    dialog.onOk();
    EXPECT_EQ(renderSettings.surfaceMapScale, 1);
    EXPECT_EQ(surfaceMapMaximum.load(), -3.0f);
}

TEST_F(SurfaceMapDialogTest, NoScaleChosenOrNoFiniteMaximumKeepsTheOld)
{
    renderSettings.surfaceMapScale = 1;
    surfaceMapMaximum = 4.0f;
    dialog.init();
    // With the chosen button cleared no scale is checked, so onOk() must leave 1.
    dialog.setChecked(M::kLogarithmic, false);
    dialog.setText(M::kMaximum, "inf");
    dialog.onOk();
    EXPECT_EQ(renderSettings.surfaceMapScale, 1);
    EXPECT_EQ(surfaceMapMaximum.load(), 4.0f);
}

}  // namespace
