/*
 * Turns key and mouse events into picks, camera drags, point drags and region selections, with
 * interactionMode deciding which. A press either picks at once or sets dragging, moves are ignored
 * unless dragging is set, and the release ends it. A released region is only stored here; the
 * selection itself runs in the next drawn tick. Picks and regions return the mode to ModeNavigate,
 * so each has to be asked for again.
 */
#include "viewer/SceneView.h"

#include "render/RenderSettings.h"
#include "viewer/ViewController.h"

#include <cmath>
#include <string>

bool SceneView::KeyDown(int code)
{
    // A key the controller does not handle changes nothing, so the menus and the cached frame are
    // left alone.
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
        pickPress(x, y);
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
        // Both corners start at the press, so the rectangle is empty until the mouse moves.
        viewController->dragStartX = regionEndX = x;
        viewController->dragStartY = regionEndY = y;
    }
}

// A pick press lasts one press whether it hits or not, and starts no drag.
void SceneView::pickPress(int x, int y)
{
    if (interactionMode == ModePickHide)
        HidePick(x, y);
    else
        MarkPick(x, y);
}

void SceneView::MarkPick(int x, int y)
{
    int index = PickParticle(x, y, kMarked);
    viewController->SetInteractionMode(ModeNavigate);
    // Any pick ends the current follow, even a miss; only a hit with pickForFollow set starts a
    // new one.
    marks.followIndex = -1;
    if (index < 0) {
        // A miss ends the follow asked for, so that the next pick marks.
        if (marks.pickForFollow)
            ShowMessage("No particle there.");
        marks.pickForFollow = false;
        return;
    }
    if (marks.pickForFollow) {
        marks.followIndex = index;
        marks.pickForFollow = false;
        status.text = "TABLET CAM";
        // One timer blinks the banner while the other limits how long it stays.
        platform.startTimer(StatusLine::kBlinkOffTimer, StatusLine::kBlinkTime);
        platform.startTimer(StatusLine::kMessageTimer, StatusLine::kFollowBannerTime);
    } else {
        ShowMessage("Particle number " + std::to_string(particleSystem.particleId(index)) + " selected.");
    }
    marks.markedParticles.push_back(index);
    SyncMenuChecks();
}

void SceneView::HidePick(int x, int y)
{
    int index = PickParticle(x, y, kHidden);
    viewController->SetInteractionMode(ModeNavigate);
    marks.followIndex = -1;
    if (index >= 0)
        ShowMessage("Particle number " + std::to_string(particleSystem.particleId(index)) + " hidden.");
    SyncMenuChecks();
}

void SceneView::MouseDoubleClick(MouseButton button, int x, int y)
{
    // The second press of a quick pair with another button is treated as an ordinary press, so it
    // can still start a drag.
    if (button != MouseButton::Left) {
        MouseDown(button, x, y);
        return;
    }
    if (interactionMode == ModePickMark)
        return;
    int index = PickParticle(x, y, kMarked);
    if (index < 0)
        return;
    ShowMessage("Particle number " + std::to_string(particleSystem.particleId(index)) + " selected.");
    marks.markedParticles.push_back(index);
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
    // Cleared for every button, so releasing one ends the drag even if another is still held.
    dragging = false;
    if (button == MouseButton::Left && interactionMode == ModeSelectRegion && viewController->dragStartX != -1)
        releaseRegion(x, y);
}

void SceneView::releaseRegion(int x, int y)
{
    PixelRegion region = regionBetween(viewController->dragStartX, viewController->dragStartY, x, y);
    // Kept in the view's own fields because the controller's drag start is reset below, before
    // runVisibilityPass() rebuilds the region from them.
    regionStartX = region.left;
    regionStartY = region.top;
    regionEndX = region.right;
    regionEndY = region.bottom;
    regionSelectionActive = true;
    frameCacheValid = false;
    viewController->dragStartX = -1;
    viewController->dragStartY = -1;
    viewController->SetInteractionMode(ModeNavigate);
    ShowMessage("Region marked.");
}

void SceneView::MouseWheel(int delta)
{
    // Only the sign of delta counts: from a distance of 30, a positive delta gives 20 and any
    // other gives 45. Equal steps in and out cancel, as 20 * 1.5 is 30 again.
    camera.SetDistance(std::fabs(delta > 0 ? camera.distance / 1.5 : camera.distance * 1.5));
    RequestRedraw();
}
