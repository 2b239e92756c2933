#include <GL/glew.h>

#include "render/MarkerCrosses.h"

#include <cstddef>

namespace {

void drawArray(const std::vector<CrossVertex>& vertices, GLenum mode)
{
    if (vertices.empty())
        return;
    const auto stride = static_cast<GLsizei>(sizeof(CrossVertex));
    const char* base = reinterpret_cast<const char*>(vertices.data());
    glVertexPointer(3, GL_FLOAT, stride, base + offsetof(CrossVertex, position));
    glNormalPointer(GL_FLOAT, stride, base + offsetof(CrossVertex, normal));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(CrossVertex, rgba));
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
}

}  // namespace

void drawMarkerCrosses(const MarkerCrosses& crosses)
{
    if (crosses.count() == 0)
        return;
    // Untextured, as the crosses' lists are.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    if (GLEW_VERSION_1_5)  // client arrays, not whatever buffer is bound
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    drawArray(crosses.points(), GL_POINTS);
    drawArray(crosses.lines(), GL_LINES);
    glPopClientAttrib();
    glPopAttrib();
    // As after the crosses' own lists, whose last colour is green.
    glColor4f(0, 1, 0, 1);
}
