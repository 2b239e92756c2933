#pragma once

#include <GL/glew.h>

// Runs `draw` with both matrices replaced by a box of w x h pixels (origin
// bottom left), and puts them back afterwards.
template <typename Draw>
void inPixelBox(int w, int h, Draw draw)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    draw();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
