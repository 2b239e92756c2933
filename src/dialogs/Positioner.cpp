/*
 * Keeps a tool window and the view's interaction mode and camera cone in step, in both directions.
 * onControl carries a change from the window to the view, while init and follow copy the view's
 * state into the dialog's values. Those copies go through setChecked, which does not call
 * onControl, so showing a state never sets it again.
 */
#include "dialogs/Positioner.h"

#include "dialogs/NumberPrompt.h"
#include "render/RenderSettings.h"
#include "viewer/SceneView.h"
#include "viewer/ViewController.h"

#include <cstdio>

namespace {

struct ModeRadio {
    int id;
    int mode;
};

// Read both ways: onControl looks up the mode for a radio, and modeRadio looks up the radio for a
// mode.
constexpr ModeRadio kModeRadios[] = {
    {Positioner::kConePosition, ModeMoveConePosition},
    {Positioner::kConeTarget, ModeMoveConeTarget},
    {Positioner::kLight1, ModeMoveLight1},
    {Positioner::kLight2, ModeMoveLight2},
    {Positioner::kViewing, ModeNavigate},
};

std::vector<DialogControl> positionerControls()
{
    using K = ControlKind;
    const std::string mode = "Adjustment Mode";
    return {
        {.id = Positioner::kConePosition, .kind = K::Radio, .label = "Camera Position", .group = mode, .atOnce = true},
        {.id = Positioner::kConeTarget, .kind = K::Radio, .label = "Camera Target", .group = mode, .atOnce = true},
        {.id = Positioner::kLight1, .kind = K::Radio, .label = "Light 1 Vector", .group = mode, .atOnce = true},
        {.id = Positioner::kLight2, .kind = K::Radio, .label = "Light 2 Vector", .group = mode, .atOnce = true},
        {.id = Positioner::kViewing,
         .kind = K::Radio,
         .label = "Regular (Viewing) Mode",
         .group = mode,
         .atOnce = true},
        {.id = Positioner::kForceCamera, .kind = K::Button, .label = "Force Camera Position"},
        {.id = Positioner::kDrawCone, .kind = K::Check, .label = "Draw Camera Cone", .atOnce = true},
        {.id = Positioner::kConeAngle, .kind = K::Edit, .width = 40, .maxLength = 254},
        {.id = Positioner::kSetConeAngle, .kind = K::Button, .label = "Set Cone Angle", .sameRow = true},
    };
}

Vec3d toDoubles(const Vec3& v)
{
    return {v.x, v.y, v.z};
}

}  // namespace

Positioner::Positioner(SceneView& view) : DialogModel(positionerControls()), view_(view) {}

void Positioner::init()
{
    showMode();
    setChecked(kDrawCone, renderSettings.drawCameraCone);
    char angle[32];
    std::snprintf(angle, sizeof angle, "%g", view_.particleSystem.coneAngle);
    setText(kConeAngle, angle);
}

// The radio of the view's mode; other modes show as viewing.
int Positioner::modeRadio() const
{
    for (const ModeRadio& r : kModeRadios)
        if (r.mode == view_.interactionMode)
            return r.id;
    return kViewing;
}

// Without acting.
void Positioner::showMode()
{
    setChecked(modeRadio(), true);
}

bool Positioner::follow()
{
    // Testing one radio is enough, because checking a radio clears the others of its set. The cone
    // angle is not compared, so text being typed is not overwritten.
    if (checked(modeRadio()) && checked(kDrawCone) == renderSettings.drawCameraCone)
        return false;
    showMode();
    setChecked(kDrawCone, renderSettings.drawCameraCone);
    return true;
}

void Positioner::onControl(int id)
{
    // Only a radio that is now on sets the mode. The id is compared first because checked throws
    // for an id that is not a check box or radio, such as a button.
    for (const ModeRadio& r : kModeRadios)
        if (id == r.id && checked(id))
            view_.viewController->SetInteractionMode(r.mode);
    switch (id) {
    case kForceCamera:
        // Moves the free camera to the cone's position, aimed at its target, then leaves any
        // adjustment mode for viewing.
        view_.camera.SetFree(toDoubles(renderSettings.conePosition), toDoubles(renderSettings.coneTarget));
        view_.viewController->SetInteractionMode(ModeNavigate);
        break;
    case kDrawCone: view_.viewController->SetDrawCameraCone(checked(kDrawCone)); break;
    case kSetConeAngle:
        // Empty or unreadable text is 0, as is a number that is not finite.
        view_.particleSystem.coneAngle = parseNumberPrompt(text(kConeAngle));
        // The angle is written straight into the particle system, so the cached frame has to be
        // marked stale here.
        frameCacheValid = false;
        break;
    default: break;
    }
    // Read back from the view after the action, so the radios show the mode actually in force,
    // including the change made by Force Camera Position.
    showMode();
    view_.RequestRedraw();
}
