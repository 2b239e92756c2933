/*
 * Records geometry calls as a flat list and plays them back in the same order into another sink.
 * Every recording method packs its arguments into one Call, floats in v and the primitive, level
 * or switch in value, and replay unpacks them by the same layout, so the two sides must change
 * together.
 */
#include "render/RetainedGeometry.h"

void RetainedGeometry::add(Op op, float a, float b, float c, float d, int value)
{
    calls_.push_back({op, {a, b, c, d}, value});
}

void RetainedGeometry::begin(Primitive primitive)
{
    add(Op::Begin, 0, 0, 0, 0, static_cast<int>(primitive));
}

void RetainedGeometry::normal(float x, float y, float z)
{
    add(Op::Normal, x, y, z);
}

void RetainedGeometry::texCoord(float s, float t)
{
    add(Op::TexCoord, s, t);
}

void RetainedGeometry::vertex(float x, float y, float z)
{
    add(Op::Vertex, x, y, z);
}

void RetainedGeometry::end()
{
    add(Op::End);
}

void RetainedGeometry::unitSphere(int level, float x, float y, float z, float scale)
{
    add(Op::UnitSphere, x, y, z, scale, level);
}

void RetainedGeometry::setCulling(bool on)
{
    add(Op::Culling, 0, 0, 0, 0, on ? 1 : 0);
}

void RetainedGeometry::setTexturing(bool on)
{
    add(Op::Texturing, 0, 0, 0, 0, on ? 1 : 0);
}

void RetainedGeometry::replay(GeometrySink& sink) const
{
    // The sink must not be this object: recording into the list while walking it would invalidate
    // the loop.
    for (const Call& c : calls_) {
        switch (c.op) {
        case Op::Begin: sink.begin(static_cast<Primitive>(c.value)); break;
        case Op::Normal: sink.normal(c.v[0], c.v[1], c.v[2]); break;
        case Op::TexCoord: sink.texCoord(c.v[0], c.v[1]); break;
        case Op::Vertex: sink.vertex(c.v[0], c.v[1], c.v[2]); break;
        case Op::End: sink.end(); break;
        case Op::UnitSphere: sink.unitSphere(c.value, c.v[0], c.v[1], c.v[2], c.v[3]); break;
        case Op::Culling: sink.setCulling(c.value != 0); break;
        case Op::Texturing: sink.setTexturing(c.value != 0); break;
        }
    }
}
