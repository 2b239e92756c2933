#include <GL/glew.h>

#include "render/MarkerCrossLists.h"

#include "data/ParticleRecord.h"
#include "render/MarkerCrosses.h"

namespace {

constexpr int kLists = 5;
constexpr float kHalf = kMarkerCrossHalfLength;

// A point at the origin, then short axis lines: x blue, y red, z green.
// Never textured: without texture coordinates the whole cross would take
// one texel's colour.
void drawCross()
{
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_POINTS);
    glNormal3f(0, 1, 0);
    glVertex3f(0, 0, 0);
    glEnd();
    glBegin(GL_LINES);
    glColor3f(0, 0, 1);
    glNormal3f(1, 0, 0);
    glVertex3f(-kHalf, 0, 0);
    glVertex3f(kHalf, 0, 0);
    glColor3f(1, 0, 0);
    glNormal3f(0, 1, 0);
    glVertex3f(0, -kHalf, 0);
    glVertex3f(0, kHalf, 0);
    glColor3f(0, 1, 0);
    glNormal3f(0, 0, 1);
    glVertex3f(0, 0, -kHalf);
    glVertex3f(0, 0, kHalf);
    glEnd();
    glPopAttrib();
}

}  // namespace

MarkerCrossLists::MarkerCrossLists() : lists_(ListRange::make(kLists))
{
    for (int i = 0; lists_ && i < kLists; ++i) {
        glNewList(lists_.first() + i, GL_COMPILE);
        drawCross();
        glEndList();
    }
    markerCrossLists = base();
}

MarkerCrossLists::~MarkerCrossLists()
{
    if (markerCrossLists == base())
        markerCrossLists = 0;
}
