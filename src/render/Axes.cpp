/*
 * Draws three axes as one batch of coloured line pairs, in the caller's current transformation.
 * Each part scales with the length a, and alpha shows only if the caller has blending on.
 */
#include <GL/glew.h>

#include "render/Axes.h"

namespace {

// Only emits two vertices, so it must run between glBegin and glEnd.
void line(float x0, float y0, float z0, float x1, float y1, float z1)
{
    glVertex3f(x0, y0, z0);
    glVertex3f(x1, y1, z1);
}

}  // namespace

void drawAxes(float a, float alpha)
{
    glBegin(GL_LINES);
    glColor4f(0, 0, 1, alpha);
    // With a = 100 the arrow head runs back to 95, 5 to each side, and the letter spans 102 to
    // 104.
    line(0, 0, 0, a, 0, 0);
    line(a, 0, 0, 0.95f * a, 0.05f * a, 0);
    line(a, 0, 0, 0.95f * a, -0.05f * a, 0);
    line(1.02f * a, 0, 0, 1.04f * a, 0.02f * a, 0);
    line(1.02f * a, 0.02f * a, 0, 1.04f * a, 0, 0);

    glColor4f(1, 0, 0, alpha);
    line(0, 0, 0, 0, a, 0);
    line(0, a, 0, -0.05f * a, 0.95f * a, 0);
    line(0, a, 0, 0.05f * a, 0.95f * a, 0);
    line(0, 1.04f * a, 0, -0.01f * a, 1.05f * a, 0);
    line(0, 1.04f * a, 0, 0.01f * a, 1.05f * a, 0);
    line(0, 1.02f * a, 0, 0, 1.04f * a, 0);

    glColor4f(0, 1, 0, alpha);
    line(0, 0, 0, 0, 0, a);
    line(0, 0, a, 0, 0.05f * a, 0.95f * a);
    line(0, 0, a, 0, -0.05f * a, 0.95f * a);
    line(0, 0, 1.03f * a, 0, 0, 1.05f * a);
    line(0, 0, 1.05f * a, 0, 0.02f * a, 1.03f * a);
    line(0, 0.02f * a, 1.03f * a, 0, 0.02f * a, 1.05f * a);
    glEnd();
}
