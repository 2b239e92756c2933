#pragma once

#include "render/MouseButton.h"

class OrbitCamera;

// Mouse buttons in navigation mode. `dragging` is the view's flag that a
// button is held; the view captures the mouse on every press, and a release
// clears the flag and the capture.
void pressButton(OrbitCamera& camera, bool& dragging, MouseButton button, int x, int y);

// One mouse move: true when the picture should be redrawn.
bool moveMouse(OrbitCamera& camera, bool dragging, int x, int y);
