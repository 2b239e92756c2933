/*
 * Edits the view's visibility settings and starts the actions that use them. The check boxes and
 * radios write straight into view_.visibility, so there is nothing to store on closing. The
 * buttons either act on the particles at once, as inverting and resetting do, or only prepare a
 * selection that takes place later. After each handled control the form is filled again from the
 * view and a redraw is requested.
 */
#include "dialogs/VisibilitySelector.h"

#include "data/ColorMap.h"
#include "viewer/SceneView.h"
#include "viewer/ViewController.h"

namespace {

constexpr const char* kHelpText =
    "The visibility selector will apply marking actions to all visible (or occluded) particles.\n"
    "Check off what marking actions to take and press the 'perform visibility selection' button to sample the "
    "current scene.";

std::vector<DialogControl> selectorControls()
{
    using K = ControlKind;
    return {
        {.id = VisibilitySelector::kHide, .kind = K::Check, .label = "Hide Selected Particles", .atOnce = true},
        {.id = VisibilitySelector::kMark, .kind = K::Check, .label = "Mark Selected Particles", .atOnce = true},
        {.id = VisibilitySelector::kFlagOpaque, .kind = K::Check, .label = "Flag Non-Transparency", .atOnce = true},
        {.id = VisibilitySelector::kVisible, .kind = K::Radio, .label = "Select Visible Particles", .atOnce = true},
        {.id = VisibilitySelector::kOccluded, .kind = K::Radio, .label = "Select Occluded Particles", .atOnce = true},
        {.id = VisibilitySelector::kEntireView, .kind = K::Button, .label = "Select Entire View (.)"},
        {.id = VisibilitySelector::kRegion, .kind = K::Button, .label = "Select Region (;)", .sameRow = true},
        {.id = VisibilitySelector::kInvert, .kind = K::Button, .label = "Invert Marking"},
        {.id = VisibilitySelector::kReset, .kind = K::Button, .label = "Reset States", .sameRow = true},
        {.id = VisibilitySelector::kHelp, .kind = K::Button, .label = "?", .sameRow = true},
    };
}

}  // namespace

VisibilitySelector::VisibilitySelector(SceneView& view) : DialogModel(selectorControls()), view_(view) {}

void VisibilitySelector::init()
{
    const VisibilityOptions& o = view_.visibility;
    setChecked(kHide, o.hides);
    setChecked(kMark, o.marks);
    setChecked(kFlagOpaque, o.flagsOpaque);
    setChecked(o.selectOccluded ? kOccluded : kVisible, true);
}

void VisibilitySelector::onControl(int id)
{
    VisibilityOptions& o = view_.visibility;
    switch (id) {
    case kHide: o.hides = checked(kHide); break;
    case kMark: o.marks = checked(kMark); break;
    case kFlagOpaque: o.flagsOpaque = checked(kFlagOpaque); break;
    // Either radio leads here, and the state of kVisible alone decides, so the result is the same
    // whichever of the two sent the event.
    case kVisible:
    case kOccluded: o.selectOccluded = !checked(kVisible); break;
    case kEntireView:
        // Only raises the flag and discards the cached frame; no particle is selected within this
        // call. The redraw requested below gives the view its chance to act.
        view_.regionSelectionActive = true;
        frameCacheValid = false;
        break;
    case kRegion:
        // Switches the view's mouse mode, and the selection then waits for the user to pick a
        // region.
        view_.viewController->SetInteractionMode(ModeSelectRegion);
        view_.ShowMessage("Select region for marking.");
        break;
    case kInvert: view_.particleSystem.invertMarks(); break;
    // Colour maps are cleared along with the marks, so a reset also loses colouring that did not
    // come from this dialog.
    case kReset:
        view_.particleSystem.clearMarks();
        clearColorMaps(view_.particleSystem);
        break;
    case kHelp: view_.platform.messageBox("Visibility Selector", kHelpText); break;
    // An unknown id skips both the refill and the redraw.
    default: return;
    }
    init();
    view_.RequestRedraw();
}
