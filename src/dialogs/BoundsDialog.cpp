/*
 * Builds one row of controls per axis from a table, and uses the same table to carry values
 * between the controls and the particle system. init fills the controls from the system; onOk
 * writes them back and asks for a redraw. Nothing typed or checked reaches the system before onOk.
 */
#include "dialogs/BoundsDialog.h"

#include "viewer/SceneView.h"

namespace {

using B = BoundsDialog;

struct Axis {
    const char* caption;
    const char* enable;
    int min, max, check;
};

// The order matters: init and onOk take the index here as the axis number, both for the option
// kBoundX + axis and for the bounds.
constexpr Axis kAxes[3] = {
    {"X Bounds", "Enable X", B::kMinX, B::kMaxX, B::kEnableX},
    {"Y Bounds", "Enable Y", B::kMinY, B::kMaxY, B::kEnableY},
    {"Z Bounds", "Enable Z", B::kMinZ, B::kMaxZ, B::kEnableZ},
};

std::vector<DialogControl> boundsControls()
{
    using K = ControlKind;
    std::vector<DialogControl> controls;
    for (const Axis& a : kAxes) {
        controls.push_back({.kind = K::Label, .label = a.caption, .width = 40});
        controls.push_back({.id = a.min, .kind = K::Edit, .label = "Min", .sameRow = true, .width = 50});
        controls.push_back({.id = a.max, .kind = K::Edit, .label = "Max", .sameRow = true, .width = 50});
        controls.push_back({.id = a.check, .kind = K::Check, .label = a.enable, .sameRow = true});
    }
    controls.push_back({.id = B::kTransparent, .kind = K::Check, .label = "Draw bounded particles transparently"});
    return controls;
}

}  // namespace

BoundsDialog::BoundsDialog(SceneView& view) : DialogModel(boundsControls()), view_(view) {}

void BoundsDialog::init()
{
    const ParticleSystem& system = view_.particleSystem;
    for (int axis = 0; axis < 3; ++axis) {
        const Axis& a = kAxes[axis];
        // Bounds lie in pairs, the minimum first: axis 1 reads bounds 2 and 3.
        setNumber(a.min, system.bound(2 * axis));
        setNumber(a.max, system.bound(2 * axis + 1));
        setChecked(a.check, system.getOption(kBoundX + axis) != 0);
    }
    setChecked(kTransparent, system.getOption(kBoundedTransparent) != 0);
}

bool BoundsDialog::onOk()
{
    ParticleSystem& system = view_.particleSystem;
    for (int axis = 0; axis < 3; ++axis) {
        const Axis& a = kAxes[axis];
        if (!checked(a.check)) {
            // Only the option is cleared; whatever stands in the two edits of an unchecked axis is
            // ignored.
            system.setOption(kBoundX + axis, 0);
            continue;
        }
        // A bound that is no finite number leaves the axis as it was, as
        // a maximum below the minimum does.
        std::optional<double> min = number(a.min), max = number(a.max);
        // Equal bounds are accepted. An empty optional must be ruled out before it is
        // dereferenced, so the comparison comes last.
        if (min && max && *max >= *min)
            system.setBounds(axis, *min, *max);
    }
    system.setOption(kBoundedTransparent, checked(kTransparent) ? 1 : 0);
    view_.RequestRedraw();
    return true;
}
