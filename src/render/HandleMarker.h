#pragma once

#include "data/Vec3.h"

// The arrow that shows the point being moved in the positioner modes: from
// start to end, start marked with a dot in the colour.
struct HandleMarker {
    Vec3 start;
    Vec3 end;
    Vec3 colour;
};

// Faint drop lines from both ends to the plane y = 0, the white arrow, and
// the dot. Draws with the current line width and point size, lighting off.
void drawHandleMarker(const HandleMarker& handle);
