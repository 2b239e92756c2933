#include <GL/glew.h>

#include "render/HandleMarker.h"

namespace {

Vec3 along(const Vec3& a, const Vec3& d, float t, const Vec3& side, float s)
{
    return {a.x + t * d.x + s * side.x, a.y + t * d.y + s * side.y, a.z + t * d.z + s * side.z};
}

// Across the arrow in the xy plane, as long as the arrow, for the arrowhead;
// an arrow along z, whose cross with z is zero, takes y.
Vec3 sideOf(const Vec3& d)
{
    float len = static_cast<float>(length(d));
    if (d.x == 0 && d.y == 0)
        return {0, len, 0};
    Vec3 side = cross(d, {0, 0, 1});
    normalise(side);
    return scale(side, len);
}

void vertex(const Vec3& p)
{
    glVertex3f(p.x, p.y, p.z);
}

}  // namespace

void drawHandleMarker(const HandleMarker& handle)
{
    const Vec3& a = handle.start;
    const Vec3& b = handle.end;
    const Vec3& c = handle.colour;
    Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    Vec3 side = sideOf(d);
    glBegin(GL_LINES);
    glColor4f(c.x / 3, c.y / 3, c.z / 3, 1.0f / 3);
    vertex(a), vertex({a.x, 0, a.z});
    vertex(b), vertex({b.x, 0, b.z});
    glColor4f(1, 1, 1, 1);
    vertex(a), vertex(b);
    vertex(b), vertex(along(a, d, 0.9f, side, 0.05f));
    vertex(b), vertex(along(a, d, 0.9f, side, -0.05f));
    glEnd();
    glBegin(GL_POINTS);
    glColor3f(c.x, c.y, c.z);
    vertex(a);
    glEnd();
}
