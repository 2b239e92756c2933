/*
 * Lets the user change colours that live in the global render settings. A button's id is mapped by
 * colourOf to the setting itself, which onControl overwrites with the chosen colour before it
 * redraws the view. The mark colour switch waits for onOk. Both paths clear frameCacheValid, since
 * cached batches would still carry the old colours.
 */
#include "dialogs/InterfaceColorDialog.h"

#include "render/RenderSettings.h"
#include "viewer/SceneView.h"

namespace {

using I = InterfaceColorDialog;

std::vector<DialogControl> colorControls()
{
    using K = ControlKind;
    return {
        {.id = I::kBackground, .kind = K::Button, .label = "Background Color"},
        {.id = I::kMarkColor, .kind = K::Button, .label = "Set Marking Color"},
        {.id = I::kDisableMarkColor, .kind = K::Check, .label = "Disable Mark Color", .sameRow = true},
        {.id = I::kTextColor, .kind = K::Button, .label = "Console Text Color"},
        {.id = I::kPathStart, .kind = K::Button, .label = "Pathline Start Color"},
        {.id = I::kPathEnd, .kind = K::Button, .label = "Pathline End Color", .sameRow = true},
    };
}

// Points into the global settings, so writing through it takes effect directly. Ids without a
// colour, such as the check box, give nullptr and onControl ignores them.
Vec3* colourOf(int id)
{
    switch (id) {
    case I::kBackground: return &renderSettings.backgroundColor;
    case I::kMarkColor: return &renderSettings.markColor;
    case I::kTextColor: return &renderSettings.overlayTextColor;
    case I::kPathStart: return &renderSettings.pathColor1;
    case I::kPathEnd: return &renderSettings.pathColor2;
    default: return nullptr;
    }
}

}  // namespace

InterfaceColorDialog::InterfaceColorDialog(SceneView& view) : DialogModel(colorControls()), view_(view) {}

void InterfaceColorDialog::init()
{
    // The box says "disable" while the setting says "use", so the value is inverted here and again
    // in onOk.
    setChecked(kDisableMarkColor, !renderSettings.useMarkColor);
}

void InterfaceColorDialog::onControl(int id)
{
    Vec3* colour = colourOf(id);
    if (!colour)
        return;
    // A copy, so a cancelled chooser leaves the setting alone.
    float rgb[3] = {colour->x, colour->y, colour->z};
    if (!view_.platform.chooseColour(rgb))
        return;
    *colour = {rgb[0], rgb[1], rgb[2]};
    // Mark and path colours are in the frame's batches.
    frameCacheValid = false;
    view_.RequestRedraw();
    view_.platform.redrawView();
}

bool InterfaceColorDialog::onOk()
{
    renderSettings.useMarkColor = !checked(kDisableMarkColor);
    frameCacheValid = false;
    view_.RequestRedraw();
    return true;
}
