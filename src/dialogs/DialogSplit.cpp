/*
 * Builds the control table for a two-colour pattern, fills its starting values, and on OK turns
 * the typed numbers and the chosen axis into a single paint call on the current frame. The pattern
 * given to the constructor decides the table, the starting values and which paint function runs.
 * The two colours are copies held by the dialog, so picking one leaves the render settings as they
 * are. init has to run before a button or OK is handled, because it gives the axis and both
 * colours their starting values.
 */
#include "dialogs/DialogSplit.h"

#include "analysis/ColorPattern.h"
#include "data/DataMaxima.h"
#include "dialogs/NumberPrompt.h"
#include "render/RenderSettings.h"
#include "viewer/SceneView.h"

#include <cstdio>

namespace {

// The position in this table is the axis number that axis() returns: 0 for X, 1 for Y, 2 for Z.
// Reordering it would paint along another axis.
constexpr int kAxes[3] = {DialogSplit::kAxisX, DialogSplit::kAxisY, DialogSplit::kAxisZ};

std::vector<DialogControl> splitControls(DialogSplit::Pattern pattern)
{
    using K = ControlKind;
    // kThird exists only in the split's table. Reading or setting it on a grid would throw
    // std::out_of_range, so init and onOk test the pattern before they use it.
    const bool grid = pattern == DialogSplit::Pattern::Grid;
    std::vector<DialogControl> controls = {
        {.kind = K::Label, .label = "Axis:"},
        {.id = DialogSplit::kAxisX, .kind = K::Radio, .label = "X", .sameRow = true},
        {.id = DialogSplit::kAxisY, .kind = K::Radio, .label = "Y", .sameRow = true},
        {.id = DialogSplit::kAxisZ, .kind = K::Radio, .label = "Z", .sameRow = true},
        {.id = DialogSplit::kFirst,
         .kind = K::Edit,
         .label = grid ? "Spacing:" : "   Origin:",
         .width = 40,
         .maxLength = 254},
        {.id = DialogSplit::kSecond, .kind = K::Edit, .sameRow = true, .width = 40, .maxLength = 254},
    };
    // A grid has two spacings; the split's origin has three coordinates.
    if (!grid)
        controls.push_back(
            {.id = DialogSplit::kThird, .kind = K::Edit, .sameRow = true, .width = 40, .maxLength = 254});
    // Added after the optional third field, which has to follow kSecond directly to continue its
    // line.
    controls.push_back({.id = DialogSplit::kPickColor1, .kind = K::Button, .label = "Pick Color 1"});
    controls.push_back({.id = DialogSplit::kPickColor2, .kind = K::Button, .label = "Pick Color 2", .sameRow = true});
    return controls;
}

// The chooser works in whole 1/255 steps.
void pick(PlatformServices& platform, Vec3& colour)
{
    // The chooser edits a copy, so the colour keeps its value when the choice is cancelled.
    float rgb[3] = {colour.x, colour.y, colour.z};
    if (platform.chooseColour(rgb))
        colour = {rgb[0], rgb[1], rgb[2]};
}

}  // namespace

DialogSplit::DialogSplit(SceneView& view, Pattern pattern)
    : DialogModel(splitControls(pattern)), view_(view), pattern_(pattern)
{
}

void DialogSplit::init()
{
    setChecked(kAxisY, true);
    color1 = renderSettings.pathColor1;
    color2 = renderSettings.pathColor2;
    if (pattern_ == Pattern::Split) {
        for (int id : {kFirst, kSecond, kThird})
            setText(id, "0");
        return;
    }
    // An eighth of the largest data position, to two significant digits: 9 / 8 = 1.125 is shown as
    // "1.1". Without a positive extent the spacing is 0.1.
    double extent = dataMaxPosition.load();
    char spacing[32];
    std::snprintf(spacing, sizeof spacing, "%.2g", extent > 0 ? extent / 8 : 0.1);
    setText(kFirst, spacing);
    setText(kSecond, spacing);
}

void DialogSplit::onControl(int id)
{
    if (id == kPickColor1)
        pick(view_.platform, color1);
    else if (id == kPickColor2)
        pick(view_.platform, color2);
}

int DialogSplit::axis() const
{
    for (int a = 0; a < 3; ++a)
        if (checked(kAxes[a]))
            return a;
    return -1;
}

bool DialogSplit::onOk()
{
    // Refused before anything is painted; axis() gives -1 when no radio is on.
    const int a = axis();
    if (a < 0)
        return false;
    const int frame = view_.playback.currentFrame;
    ParticleSystem& system = view_.particleSystem;
    double first = parseNumberPrompt(text(kFirst));
    double second = parseNumberPrompt(text(kSecond));
    if (pattern_ == Pattern::Grid)
        applyColorGrid(system, frame, first, second, a, color1, color2);
    else
        applyColorSplit(system, frame, a, toFloats({first, second, parseNumberPrompt(text(kThird))}), color1, color2);
    view_.RequestRedraw();
    return true;
}
