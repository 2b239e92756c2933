/*
 * Turns recorded shapes into OpenGL display lists and holds the reserved name ranges until they
 * are deleted or the backend goes. A caller reserves a range, then compiles into its names one by
 * one: the geometry is replayed into a sink whose immediate-mode calls GL records instead of
 * drawing. The surface's context has to be current for all of this.
 */
#include <GL/glew.h>

#include "render/GLListBackend.h"

#include "platform/GLSurface.h"
#include "render/RetainedGeometry.h"
#include "render/ShapeLibrary.h"

namespace {

GLenum glPrimitive(Primitive p)
{
    switch (p) {
    case Primitive::Points: return GL_POINTS;
    case Primitive::Lines: return GL_LINES;
    case Primitive::Triangles: return GL_TRIANGLES;
    case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Primitive::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_POINTS;
}

void setEnabled(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// Replays recorded geometry as immediate-mode GL, inside glNewList.
class GLSink : public GeometrySink {
public:
    explicit GLSink(int unitSpheres) : unitSpheres_(unitSpheres) {}
    void begin(Primitive p) override { glBegin(glPrimitive(p)); }
    void normal(float x, float y, float z) override { glNormal3f(x, y, z); }
    void texCoord(float s, float t) override { glTexCoord2f(s, t); }
    void vertex(float x, float y, float z) override { glVertex3f(x, y, z); }
    void end() override { glEnd(); }
    void unitSphere(int level, float x, float y, float z, float scale) override
    {
        // The matrix calls are recorded too, so the pop keeps the list's later geometry unmoved.
        // Vertices are scaled first, then moved, so the scale does not shift the centre.
        glPushMatrix();
        glTranslatef(x, y, z);
        glScalef(scale, scale, scale);
        // Called by name when the outer list is drawn: with unitSpheres_ 11, level 3 runs list 14.
        glCallList(static_cast<GLuint>(unitSpheres_ + level));
        glPopMatrix();
    }
    void setCulling(bool on) override { setEnabled(GL_CULL_FACE, on); }
    void setTexturing(bool on) override { setEnabled(GL_TEXTURE_2D, on); }

private:
    int unitSpheres_;
};

}  // namespace

GLListBackend::~GLListBackend()
{
    // Without their context the lists are gone with it: nothing to delete.
    if (!lists_.empty() && !surface_.makeCurrent())
        for (auto& [first, lists] : lists_)
            lists.release();
}

bool GLListBackend::makeCurrent()
{
    return surface_.makeCurrent();
}

int GLListBackend::reserveLists(int n)
{
    ListRange lists = ListRange::make(n);
    // Read before the move below empties the range.
    const int first = static_cast<int>(lists.first());
    if (lists)
        lists_.emplace(first, std::move(lists));
    return first;
}

void GLListBackend::compileList(int name, const RetainedGeometry& geometry, int unitSpheres)
{
    glNewList(static_cast<GLuint>(name), GL_COMPILE);
    GLSink sink(unitSpheres);
    geometry.replay(sink);
    glEndList();
}

void GLListBackend::deleteLists(int first, int)
{
    // The stored range covers its own lists, so the count is unused; a name that starts no stored
    // range erases nothing.
    lists_.erase(first);
}
