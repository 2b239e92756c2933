#pragma once

#include "render/LineVertices.h"

class ParticleRecord;
class PathFrames;

// Kinds of vector glyph.
enum GlyphKind { kGlyphVelocity = 0, kGlyphAngularVelocity = 1, kGlyphNormal = 2, kGlyphField = 6 };

// Appends the line segments of one vector glyph at p for vector v: a single
// arrow (velocity, field), a double arrow (angular velocity) or a T (normal),
// scaled by the length factor of its kind and coloured by its magnitude.
void addVectorGlyph(LineVertices& out, int kind, const Vec3& p, const Vec3& v);

// Appends the fading path of a tracked particle up to frame n.
void addPath(LineVertices& out, const ParticleRecord& record, int frame, int geometryQualityNow);
// The same from the positions gathered for a run streamed from disk; the
// path stops at a frame not gathered yet.
void addPath(LineVertices& out, const ParticleRecord& record, int frame, int geometryQualityNow,
             const PathFrames& gathered);
