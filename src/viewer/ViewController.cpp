/*
 * Ends key-driven camera motion and switches the interaction mode, preparing the marker, drag
 * start or followed particle that the new mode depends on.
 */
#include "viewer/ViewController.h"
#include "render/RenderSettings.h"
#include "render/SceneLight.h"
#include "viewer/KeyCodes.h"
#include "viewer/SceneView.h"

ViewController::ViewController(SceneView& view, SceneLight (&lights)[2]) : view_(view), lights_(lights) {}

bool ViewController::KeyUp(int code)
{
    switch (code) {
    case Key::Left:
    case Key::Up:
    case Key::Right:
    case Key::Down:
    case Key::NumpadAdd:
    case Key::NumpadSubtract:
    case Key::Equals:
    // These are the keys whose press starts a spin, tilt or zoom in cameraKey.
    case Key::Minus: view_.camera.StopAnimation(); break;
    default: break;
    }
    return false;
}

void ViewController::SetInteractionMode(int mode)
{
    view_.interactionMode = mode;
    switch (mode) {
    // Going back to navigation also ends following a particle.
    case ModeNavigate: view_.marks.followIndex = -1; break;
    case ModeMoveConePosition:
    case ModeMoveConeTarget: handleMarker.colour = {0, 0, 1}; break;
    case ModeMoveLight1: handleMarker.colour = {0.1f, 0.9f, 0}; break;
    case ModeMoveLight2: handleMarker.colour = {0, 0.6f, 0.2f}; break;
    case ModeSelectRegion:
        // Clears the start left by an earlier drag.
        dragStartX = -1;
        dragStartY = -1;
        break;
    default: break;
    }
    // Must come after the mode is stored, because updateHandleMarker reads it from the view.
    if (isPositionerMode(mode))
        updateHandleMarker();
}

// The drawer rebuilds the cone whenever its apex or aim point changes.
void ViewController::SetDrawCameraCone(bool on)
{
    renderSettings.drawCameraCone = on;
    view_.RequestRedraw();
}
