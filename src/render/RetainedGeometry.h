#pragma once

#include "render/GeometrySink.h"

#include <vector>

// A recorded stream of geometry calls, replayable into any sink. Kept per
// list so that picking can draw without display lists.
class RetainedGeometry : public GeometrySink {
public:
    enum class Op { Begin, Normal, TexCoord, Vertex, End, UnitSphere, Culling, Texturing };
    struct Call {
        Op op;
        float v[4];  // Normal, Vertex: x, y, z; TexCoord: s, t; UnitSphere: x, y, z, scale
        int value;   // Begin: the primitive; UnitSphere: the level; Culling, Texturing: 1 on, 0 off
    };

    void begin(Primitive primitive) override;
    void normal(float x, float y, float z) override;
    void texCoord(float s, float t) override;
    void vertex(float x, float y, float z) override;
    void end() override;
    void unitSphere(int level, float x, float y, float z, float scale) override;
    void setCulling(bool on) override;
    void setTexturing(bool on) override;

    void replay(GeometrySink& sink) const;
    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    void add(Op op, float a = 0, float b = 0, float c = 0, float d = 0, int value = 0);

    std::vector<Call> calls_;
};
