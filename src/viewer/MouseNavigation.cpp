/*
 * Turns presses and moves into camera drags: pressButton picks the drag mode and the starting
 * point, and moveMouse passes later points to the camera.
 */
#include "viewer/MouseNavigation.h"

#include "viewer/OrbitCamera.h"

void pressButton(OrbitCamera& camera, bool& dragging, MouseButton button, int x, int y)
{
    // A second button held with the left or right one zooms.
    if (button != MouseButton::Middle && dragging) {
        camera.dragMode = 3;
    } else {
        dragging = true;
        camera.dragMode = button == MouseButton::Left ? 0 : button == MouseButton::Middle ? 1 : 2;
    }
    camera.lastMouseX = x;
    camera.lastMouseY = y;
}

bool moveMouse(OrbitCamera& camera, bool dragging, int x, int y)
{
    if (!dragging)
        return false;
    // Both calls are needed, as each handles and remembers just one coordinate.
    camera.DragHorizontal(x);
    camera.DragVertical(y);
    return true;
}
