/*
 * Checks that the visibility selector works directly on the view, with no OK step. The first test
 * clicks the check boxes and radio buttons through onControl() and compares view.visibility after
 * each click. The second presses the buttons, which start a marking pass over the view or a
 * region, or change the particles' marks at once.
 */
#include "dialogs/VisibilitySelector.h"

#include "viewer/SceneViewSupport.h"
#include "viewer/ViewController.h"

namespace {

using V = VisibilitySelector;

class VisibilitySelectorTest : public SceneViewTest {
protected:
    VisibilitySelector dialog{view};
};

}  // namespace

TEST_F(VisibilitySelectorTest, OpensOnTheViewsSettingsAndChangesThemAtOnce)
{
    dialog.init();
    EXPECT_FALSE(dialog.checked(V::kHide));
    EXPECT_TRUE(dialog.checked(V::kMark));
    EXPECT_FALSE(dialog.checked(V::kFlagOpaque));
    EXPECT_TRUE(dialog.checked(V::kVisible));

    struct Case {
        int id;
        bool on;
        VisibilityOptions expected;
    };
    // Each row holds the whole state after its click, as selectOccluded, marks, hides and
    // flagsOpaque, and builds on the rows before it, so their order matters. Turning kMark off,
    // for example, still expects hides from the first row. The last row shows that kVisible and
    // kOccluded are two answers to one choice: checking kVisible clears selectOccluded.
    const Case cases[] = {
        {V::kHide, true, {false, true, true, false}},       {V::kMark, false, {false, false, true, false}},
        {V::kFlagOpaque, true, {false, false, true, true}}, {V::kOccluded, true, {true, false, true, true}},
        {V::kVisible, true, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        // The rows share the same checks, so a failure needs the control's id to tell which click
        // caused it.
        SCOPED_TRACE(c.id);
        dialog.setChecked(c.id, c.on);
        dialog.onControl(c.id);
        const VisibilityOptions& o = view.visibility;
        EXPECT_EQ(o.selectOccluded, c.expected.selectOccluded);
        EXPECT_EQ(o.marks, c.expected.marks);
        EXPECT_EQ(o.hides, c.expected.hides);
        EXPECT_EQ(o.flagsOpaque, c.expected.flagsOpaque);
        // Shown again from the settings.
        EXPECT_EQ(dialog.checked(V::kOccluded), o.selectOccluded);
        EXPECT_EQ(dialog.checked(V::kHide), o.hides);
    }
}

TEST_F(VisibilitySelectorTest, ButtonsStartThePassesAndChangeTheMarks)
{
    loadToEnd(dir.write("run.dat", particleRun(1, 3)));
    dialog.onControl(V::kEntireView);
    EXPECT_TRUE(view.regionSelectionActive);
    dialog.onControl(V::kRegion);
    EXPECT_EQ(view.interactionMode, ModeSelectRegion);
    EXPECT_EQ(view.status.text, "Select region for marking.");
    // One marked particle among unmarked ones lets the inversion show both ways: 0 gains the mark
    // and 1 loses it.
    view.particleSystem.setMarkState(1, kMarked);
    dialog.onControl(V::kInvert);
    EXPECT_EQ(view.particleSystem.record(0).markState, kMarked);
    EXPECT_EQ(view.particleSystem.record(1).markState, kUnmarked);
    dialog.onControl(V::kReset);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view.particleSystem.record(i).markState, kUnmarked);
    dialog.onControl(V::kHelp);
    ASSERT_EQ(platform.messageBoxes.size(), 1u);
    EXPECT_TRUE(platform.messageBoxes[0].second.starts_with("The visibility selector will apply marking actions"));
    EXPECT_TRUE(dialog.modeless());
}
