#pragma once

// Where tessellated shapes go: the GL list compiler, a recorder for tests and
// picking. The calls mirror immediate-mode drawing.
enum class Primitive { Points, Lines, Triangles, TriangleStrip, TriangleFan };

class GeometrySink {
public:
    virtual ~GeometrySink() = default;
    virtual void begin(Primitive primitive) = 0;
    virtual void normal(float x, float y, float z) = 0;
    virtual void texCoord(float s, float t) = 0;
    virtual void vertex(float x, float y, float z) = 0;
    virtual void end() = 0;
    // The unit sphere of subdivision level 0..4, scaled by `scale` and moved
    // to (x, y, z).
    virtual void unitSphere(int level, float x, float y, float z, float scale) = 0;
    virtual void setCulling(bool on) = 0;
    // true: 2-D texturing on; false: off.
    virtual void setTexturing(bool on) = 0;
};
