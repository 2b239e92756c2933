/*
 * Drags a cone point or a light with the mouse. StartPointDrag records where the press and the
 * point were, DragPoint places the point from that record, and movedPoint picks the target by the
 * view's current mode.
 */
#include "render/RenderSettings.h"
#include "render/SceneLight.h"
#include "viewer/SceneView.h"
#include "viewer/ViewController.h"

#include <cmath>
#include <numbers>

void ViewController::StartPointDrag(MouseButton button, int x, int y)
{
    Vec3* point = movedPoint();
    if (!point)
        return;
    dragVertical = button == MouseButton::Right ? 2 : 0;
    dragStartX = x;
    dragStartY = y;
    // Each move is measured from this start, not from the last position, so rounding does not add
    // up.
    dragStartVector = *point;
}

// Left drags move the point like the camera pan: sideways with horizontal
// mouse motion, forwards and backwards with vertical motion.
void ViewController::DragPoint(int x, int y, int clientWidth)
{
    Vec3* point = movedPoint();
    if (!point || clientWidth <= 0)
        return;
    const Vec3& s = dragStartVector;
    // Scales pixels to scene units: at distance 10 in a view 1500 wide, k is 0.01 and 100 pixels
    // move the point by 1.
    double k = 1.5 * view_.camera.distance / clientWidth;
    double dx = (dragStartX - x) * k;
    double dy = (dragStartY - y) * k;
    double theta = view_.camera.azimuth;
    double side = theta + std::numbers::pi / 2;
    Vec3 p = s;
    if (dragVertical == 2) {
        p.y = static_cast<float>(s.y + dy);
    } else {
        // With azimuth 0, dragging up by that much lowers x by 1, and dragging right lowers z by
        // 1.
        p.x = static_cast<float>(s.x + std::cos(side) * dx - std::cos(theta) * dy);
        p.z = static_cast<float>(s.z + std::sin(side) * dx - std::sin(theta) * dy);
    }
    *point = p;
    updateHandleMarker();
    view_.RequestRedraw();
}

Vec3* ViewController::movedPoint()
{
    switch (view_.interactionMode) {
    case ModeMoveConePosition: return &renderSettings.conePosition;
    case ModeMoveConeTarget: return &renderSettings.coneTarget;
    case ModeMoveLight1: return &lights_[0].position;
    case ModeMoveLight2: return &lights_[1].position;
    default: return nullptr;
    }
}

void ViewController::updateHandleMarker()
{
    int mode = view_.interactionMode;
    if (mode == ModeMoveLight1 || mode == ModeMoveLight2) {
        // Modes 7 and 8 become light indexes 0 and 1.
        handleMarker.start = lights_[mode - ModeMoveLight1].position;
        handleMarker.end = Vec3{};
    } else {
        handleMarker.start = renderSettings.conePosition;
        handleMarker.end = renderSettings.coneTarget;
    }
}
