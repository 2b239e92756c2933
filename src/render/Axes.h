#pragma once

// The world axes through the origin, length a: x blue, y red, z green, each
// with an arrow head and its letter just beyond the tip.
void drawAxes(float a, float alpha);
