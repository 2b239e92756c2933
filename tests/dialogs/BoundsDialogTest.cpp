/*
 * Checks how the bounds dialog carries ranges and switches between its fields and the particle
 * system. init copies the system's state into the fields, and onOk writes accepted values back, so
 * whatever a test sets on the system must come before init and whatever it types must come after.
 * Bounds are read back by a flat index: axis a has its minimum at 2a and its maximum at 2a + 1.
 */
#include "dialogs/BoundsDialog.h"

#include "viewer/SceneViewSupport.h"

namespace {

using B = BoundsDialog;

class BoundsDialogTest : public SceneViewTest {
protected:
    BoundsDialog dialog{view};
};

TEST_F(BoundsDialogTest, OpensWithTheBoundsAndSwitches)
{
    view.particleSystem.setBounds(1, -2.5, 4);
    view.particleSystem.setOption(kBoundedTransparent, 1);
    dialog.init();
    EXPECT_EQ(dialog.text(B::kMinY), "-2.5");
    EXPECT_EQ(dialog.text(B::kMaxY), "4");
    EXPECT_EQ(dialog.text(B::kMinX), "0");
    EXPECT_TRUE(dialog.checked(B::kEnableY));
    EXPECT_FALSE(dialog.checked(B::kEnableX));
    EXPECT_TRUE(dialog.checked(B::kTransparent));
}

// The Y axis as it starts (bounds 0..10, switched on), typed into and OK'd.
TEST_F(BoundsDialogTest, AnAxisIsTakenOnlyWhenItsRangeIsSound)
{
    const struct {
        bool enabled;
        const char *min, *max;
        double minY, maxY;
        bool on;
    } cases[] = {
        {true, "1", "2", 1, 2, true},    {true, "2", "1", 0, 10, true},   {true, "3", "3", 3, 3, true},
        {true, "x", "5", 0, 5, true},    {true, "nan", "5", 0, 10, true}, {true, "-1e39", "5", 0, 10, true},
        {false, "1", "2", 0, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.min) + " " + c.max);
        // Puts Y back to 0..10 and switched on, since the previous case may have changed both.
        view.particleSystem.setBounds(1, 0, 10);
        dialog.init();
        dialog.setChecked(B::kEnableY, c.enabled);
        dialog.setText(B::kMinY, c.min);
        dialog.setText(B::kMaxY, c.max);
        dialog.onOk();
        EXPECT_EQ(view.particleSystem.bound(2), c.minY);
        EXPECT_EQ(view.particleSystem.bound(3), c.maxY);
        EXPECT_EQ(view.particleSystem.getOption(kBoundY), c.on ? 1 : 0);
        EXPECT_EQ(view.particleSystem.getOption(kBoundX), 0) << "the other axes stay off";
    }
}

TEST_F(BoundsDialogTest, EnablingAnAxisAndTheTransparentSwitch)
{
    dialog.init();
    dialog.setChecked(B::kEnableZ, true);
    dialog.setText(B::kMinZ, "-1");
    dialog.setText(B::kMaxZ, "1");
    dialog.setChecked(B::kTransparent, true);
    dialog.onOk();
    EXPECT_EQ(view.particleSystem.getOption(kBoundZ), 1);
    EXPECT_EQ(view.particleSystem.bound(4), -1);
    EXPECT_EQ(view.particleSystem.bound(5), 1);
    EXPECT_EQ(view.particleSystem.getOption(kBoundedTransparent), 1);
}

}  // namespace
