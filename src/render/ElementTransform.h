#pragma once

#include "render/GeometrySink.h"
#include "scene/ParticleType.h"

// Row-major 4x4 matrix: a vertex v becomes m * (v, 1).
struct Matrix4 {
    float m[4][4];
};

// Translation by the element's position, then its orientation quaternion,
// then its Euler angles about x, y and z.
Matrix4 elementTransform(const ShapeElement& element);

// Passes geometry on to another sink through a transform: vertices by the
// whole matrix, normals by its rotation part and renormalised.
class TransformSink : public GeometrySink {
public:
    TransformSink(GeometrySink& target, const Matrix4& transform) : target_(target), m_(transform) {}

    void begin(Primitive primitive) override { target_.begin(primitive); }
    void normal(float x, float y, float z) override;
    void texCoord(float s, float t) override { target_.texCoord(s, t); }
    void vertex(float x, float y, float z) override;
    void end() override { target_.end(); }
    void unitSphere(int level, float x, float y, float z, float scale) override
    {
        target_.unitSphere(level, x, y, z, scale);
    }
    void setCulling(bool on) override { target_.setCulling(on); }
    void setTexturing(bool on) override { target_.setTexturing(on); }

private:
    GeometrySink& target_;
    Matrix4 m_;
};
