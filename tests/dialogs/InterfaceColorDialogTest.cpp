/*
 * Checks the dialog for the colours of the interface, which live in the global renderSettings. A
 * colour button opens the platform's chooser and stores the answer at once, drops the cached frame
 * and redraws; the switch that turns the mark colour off waits for onOk().
 */
#include "dialogs/InterfaceColorDialog.h"

#include "render/RenderSettings.h"
#include "viewer/SceneViewSupport.h"

namespace {

using I = InterfaceColorDialog;

class InterfaceColorDialogTest : public SceneViewTest {
protected:
    InterfaceColorDialog dialog{view};
};

// Every button opens the chooser on its colour and takes the choice at once.
TEST_F(InterfaceColorDialogTest, EachButtonChoosesItsColourAtOnce)
{
    // Pointers to members tie a button's id to the setting it must change, so one loop can check
    // them all through renderSettings.*colour.
    const std::pair<int, Vec3 RenderSettings::*> buttons[] = {
        {I::kBackground, &RenderSettings::backgroundColor}, {I::kMarkColor, &RenderSettings::markColor},
        {I::kTextColor, &RenderSettings::overlayTextColor}, {I::kPathStart, &RenderSettings::pathColor1},
        {I::kPathEnd, &RenderSettings::pathColor2},
    };
    dialog.init();
    for (const auto& [id, colour] : buttons) {
        SCOPED_TRACE(id);
        // The starting colour, the prompt list and the cache flag are set anew for each button, so
        // what is checked below comes from this click. The redraw counter keeps running, hence the
        // comparison with its earlier value.
        renderSettings.*colour = {0.5f, 0.25f, 0};
        platform.colourAnswers.push_back(Vec3{0, 1, 0.5f});
        platform.colourPrompts.clear();
        frameCacheValid = true;
        const int redraws = platform.redraws;
        dialog.onControl(id);
        ASSERT_EQ(platform.colourPrompts.size(), 1u);
        EXPECT_EQ(platform.colourPrompts[0], (Vec3{0.5f, 0.25f, 0}));
        EXPECT_EQ(renderSettings.*colour, (Vec3{0, 1, 0.5f}));
        EXPECT_FALSE(frameCacheValid);
        EXPECT_EQ(platform.redraws, redraws + 1) << "shown under the dialog";
        // A cancelled chooser changes nothing.
        dialog.onControl(id);
        // The single queued answer went to the first click, so this one counts as cancelled.
        EXPECT_EQ(renderSettings.*colour, (Vec3{0, 1, 0.5f}));
    }
}

// The box is the inverse of the setting: checked means useMarkColor is false, both when OK writes
// it and when init() reads it.
TEST_F(InterfaceColorDialogTest, MarkColourSwitchIsTakenOnOk)
{
    dialog.init();
    EXPECT_FALSE(dialog.checked(I::kDisableMarkColor));
    dialog.setChecked(I::kDisableMarkColor, true);
    EXPECT_TRUE(renderSettings.useMarkColor);
    dialog.onOk();
    EXPECT_FALSE(renderSettings.useMarkColor);
    dialog.init();
    EXPECT_TRUE(dialog.checked(I::kDisableMarkColor));
}

}  // namespace
