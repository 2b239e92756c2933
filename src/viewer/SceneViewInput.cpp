#include "viewer/SceneView.h"

#include "render/RenderSettings.h"
#include "viewer/ViewController.h"

#include <cmath>

bool SceneView::KeyDown(int code)
{
    if (!viewController->KeyDown(code))
        return false;
    SyncMenuChecks();
    frameCacheValid = false;
    return true;
}

void SceneView::KeyUp(int code)
{
    viewController->KeyUp(code);
}

void SceneView::MouseDown(MouseButton button, int x, int y)
{
    int mode = interactionMode;
    if (button == MouseButton::Left && (mode == ModePickMark || mode == ModePickHide)) {
        pickPress();
        return;
    }
    // Points are moved by the left and right buttons only.
    if (isPositionerMode(mode) && button == MouseButton::Middle)
        return;
    // Every other press also starts a camera drag; the modes below take
    // the mouse moves instead.
    pressButton(camera, dragging, button, x, y);
    if (isPositionerMode(mode))
        viewController->StartPointDrag(button, x, y);
    if (mode == ModeSelectRegion && button == MouseButton::Left) {
        viewController->dragStartX = regionEndX = x;
        viewController->dragStartY = regionEndY = y;
    }
}

// A pick press lasts one press whether it hits or not; particles are not
// pickable yet, so nothing is hit.
void SceneView::pickPress()
{
    viewController->SetInteractionMode(ModeNavigate);
    marks.followIndex = -1;
}

void SceneView::MouseMove(int x, int y)
{
    if (!dragging)
        return;
    int mode = interactionMode;
    if (isPositionerMode(mode)) {
        viewController->DragPoint(x, y, viewWidth);
    } else if (mode == ModeSelectRegion) {
        regionEndX = x;
        regionEndY = y;
    } else {
        moveMouse(camera, dragging, x, y);
    }
    RequestRedraw();
}

void SceneView::MouseUp(MouseButton button, int x, int y)
{
    dragging = false;
    if (button == MouseButton::Left && interactionMode == ModeSelectRegion && viewController->dragStartX != -1)
        releaseRegion(x, y);
}

void SceneView::releaseRegion(int x, int y)
{
    regionStartX = viewController->dragStartX;
    regionStartY = viewController->dragStartY;
    regionEndX = x;
    regionEndY = y;
    regionSelectionActive = true;
    frameCacheValid = false;
    viewController->dragStartX = -1;
    viewController->dragStartY = -1;
    viewController->SetInteractionMode(ModeNavigate);
    ShowMessage("Region marked.");
}

void SceneView::MouseWheel(int delta)
{
    camera.SetDistance(std::fabs(delta > 0 ? camera.distance / 1.5 : camera.distance * 1.5));
    RequestRedraw();
}
