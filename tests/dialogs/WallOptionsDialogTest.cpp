#include "dialogs/WallOptionsDialog.h"

#include "data/TestFiles.h"
#include "viewer/SceneViewSupport.h"

namespace {

using W = WallOptionsDialog;

class WallOptionsDialogTest : public SceneViewTest {
protected:
    W dialog{view};
    TempDir dir;
};

}  // namespace

TEST_F(WallOptionsDialogTest, ShowsTheWallsAndTheirStyle)
{
    dialog.init();
    EXPECT_EQ(dialog.position(W::kOpacity), 35);
    EXPECT_FALSE(dialog.checked(W::kHide));
    EXPECT_EQ(dialog.text(W::kOpen), "none (File > Open Wall Meshes, or -mesh)");
    EXPECT_FALSE(dialog.enabled(W::kCloseAll));

    // A solid without a single triangle still opens and counts as a wall, so the test needs no
    // geometry.
    ASSERT_TRUE(view.OpenWalls(dir.write("drum.stl", "solid s\nendsolid s\n")));
    dialog.init();
    EXPECT_EQ(dialog.text(W::kOpen), "1 wall, " + dir.file("drum.stl"));
    EXPECT_TRUE(dialog.enabled(W::kCloseAll));
}

// Every control acts at once; Close All Walls leaves none.
TEST_F(WallOptionsDialogTest, ControlsActAtOnce)
{
    ASSERT_TRUE(view.OpenWalls(dir.write("drum.stl", "solid s\nendsolid s\n")));
    dialog.init();
    // The slider counts in percent: 100 becomes opacity 1.0, at which the style no longer reports
    // itself translucent.
    dialog.setPosition(W::kOpacity, 100);
    dialog.onControl(W::kOpacity);
    EXPECT_EQ(view.walls.style.opacity, 1.0f);
    EXPECT_FALSE(view.walls.style.translucent());

    dialog.setChecked(W::kHide, true);
    dialog.onControl(W::kHide);
    EXPECT_TRUE(view.walls.style.hidden);
    dialog.setChecked(W::kEdges, true);
    dialog.onControl(W::kEdges);
    EXPECT_TRUE(view.walls.style.edges);

    // One answer is queued for two presses. The first press uses it up, and the second finds none
    // left, which stands for a cancelled chooser.
    platform.colourAnswers = {Vec3{0.5f, 0.25f, 1}};
    dialog.onControl(W::kColour);
    EXPECT_EQ(view.walls.style.colour, (Vec3{0.5f, 0.25f, 1}));
    dialog.onControl(W::kColour);  // cancelled: the colour stays
    EXPECT_EQ(view.walls.style.colour, (Vec3{0.5f, 0.25f, 1}));

    dialog.onControl(W::kCloseAll);
    EXPECT_TRUE(view.walls.series.empty());
    // Checked without another init(): closing the walls has to update the button by itself.
    EXPECT_FALSE(dialog.enabled(W::kCloseAll));
}
