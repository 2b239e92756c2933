#pragma once

#include "data/Vec3.h"
#include "render/HandleMarker.h"
#include "viewer/MouseNavigation.h"

class SceneView;
struct SceneLight;

// What a left press in the picture does, and where mouse moves go.
enum InteractionMode {
    ModeNavigate = 1,
    ModePickMark = 4,
    ModeMoveConePosition = 5,
    ModeMoveConeTarget = 6,
    ModeMoveLight1 = 7,
    ModeMoveLight2 = 8,
    ModePickHide = 9,
    ModeSelectRegion = 12,
};

// The modes that move the cone's points or a light by dragging.
inline bool isPositionerMode(int mode)
{
    return mode >= ModeMoveConePosition && mode <= ModeMoveLight2;
}

// Keys and positioner drags for the scene view. The lights are the
// renderer's two, which the positioner moves.
class ViewController {
public:
    ViewController(SceneView& view, SceneLight (&lights)[2]);

    // True when the view should sync its menu checks and redraw everything.
    bool KeyDown(int code);
    // Stops the animations that keys start; never handled.
    bool KeyUp(int code);
    void SetInteractionMode(int mode);
    void SetDrawCameraCone(bool on);

    // A press in modes 5-8: left drags in the horizontal plane, right vertically.
    void StartPointDrag(MouseButton button, int x, int y);
    // One mouse move of a point drag in a view clientWidth pixels wide.
    void DragPoint(int x, int y, int clientWidth);

    HandleMarker handleMarker;
    int dragStartX = -1;
    int dragStartY = -1;
    // 0 horizontal, 2 vertical.
    int dragVertical = 0;
    Vec3 dragStartVector;

private:
    bool cameraKey(int code);
    bool commandKey(int code);
    void escape();
    void colorGrid();
    void colorSplit();
    void nextSurfaceMapScale();
    void panelKey(void (SceneView::*button)());
    void toggleOption(int option);
    // The point that the current mode moves; null outside modes 5-8.
    Vec3* movedPoint();
    void updateHandleMarker();

    SceneView& view_;
    SceneLight (&lights_)[2];
};
