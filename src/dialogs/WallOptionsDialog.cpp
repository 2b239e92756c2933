/*
 * Edits the wall style that the view holds, in place: init copies it into the controls, onControl
 * writes the changed one back and redraws. No copy of the old style is kept.
 */
#include "dialogs/WallOptionsDialog.h"

#include "viewer/SceneView.h"

#include <cmath>

namespace {

using W = WallOptionsDialog;

std::vector<DialogControl> wallControls()
{
    using K = ControlKind;
    return {
        {.id = W::kOpen, .kind = K::ReadOnly, .label = "Walls:", .width = 160},
        {.id = W::kColour, .kind = K::Button, .label = "Wall Color"},
        {.id = W::kOpacity, .kind = K::Slider, .label = "Opacity (%)", .atOnce = true, .minimum = 5, .maximum = 100},
        {.id = W::kHide, .kind = K::Check, .label = "Hide Walls", .atOnce = true},
        {.id = W::kEdges, .kind = K::Check, .label = "Show Edges", .sameRow = true, .atOnce = true},
        {.id = W::kCloseAll, .kind = K::Button, .label = "Close All Walls"},
    };
}

}  // namespace

WallOptionsDialog::WallOptionsDialog(SceneView& view) : DialogModel(wallControls()), view_(view) {}

void WallOptionsDialog::init()
{
    const WallStyle& style = view_.walls.style;
    // Stored as a fraction, shown as a percentage: 0.35 becomes 35. Rounding keeps a float just
    // under a whole percent from showing one lower.
    setPosition(kOpacity, static_cast<int>(std::lround(style.opacity * 100)));
    setChecked(kHide, style.hidden);
    setChecked(kEdges, style.edges);
    showWalls();
}

void WallOptionsDialog::showWalls()
{
    const std::size_t n = view_.walls.series.size();
    // With three series the text reads "3 walls, " and the last one's name; back() is reached only
    // when there is one.
    setText(kOpen,
            n == 0 ? "none (File > Open Wall Meshes, or -mesh)"
                   : std::to_string(n) + (n == 1 ? " wall, " : " walls, ") + view_.walls.series.back().name());
    setEnabled(kCloseAll, n > 0);
}

void WallOptionsDialog::onControl(int id)
{
    WallStyle& style = view_.walls.style;
    switch (id) {
    case kColour: {
        float rgb[3] = {style.colour.x, style.colour.y, style.colour.z};
        // A cancelled chooser leaves the colour as it was; the redraw below happens all the same.
        if (view_.platform.chooseColour(rgb))
            style.colour = {rgb[0], rgb[1], rgb[2]};
        break;
    }
    case kOpacity: style.opacity = static_cast<float>(position(kOpacity)) / 100.0f; break;
    case kHide: style.hidden = checked(kHide); break;
    case kEdges: style.edges = checked(kEdges); break;
    case kCloseAll:
        view_.walls.series.clear();
        // The label and the button still describe the closed walls until this runs.
        showWalls();
        break;
    // Other ids change nothing here, so they skip the redraw.
    default: return;
    }
    redraw();
}

void WallOptionsDialog::redraw()
{
    frameCacheValid = false;
    view_.RequestRedraw();
    view_.platform.redrawView();
}
