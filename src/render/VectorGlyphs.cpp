/*
 * Builds vector arrows and particle paths as pairs of coloured vertices appended to a
 * LineVertices. A glyph's kind picks its proportions and colour, and its points are then offsets
 * from p along v and along a side vector of the same length. Both addPath overloads share one
 * backward walk through the frames and differ only in the lookup that supplies an older position.
 */
#include "render/VectorGlyphs.h"

#include "analysis/Gradient.h"
#include "analysis/PathFrames.h"
#include "data/ParticleRecord.h"
#include "render/RenderSettings.h"

#include <cmath>
#include <functional>

namespace {

// scale multiplies v; head and halfWidth are fractions of that scaled length. With |v| = 1, scale
// 2, head 0.925 and halfWidth 0.05, the arrow is 2 long and its barbs end 1.85 along it, 0.1 to
// either side.
struct GlyphShape {
    float scale, head, halfWidth;
    Vec3 color;
};

Vec3 add(const Vec3& a, const Vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 sub(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 gradientColor(double magnitude, double maximum)
{
    return currentGradient().lookup(maximum != 0 ? magnitude / maximum : 0.0);
}

GlyphShape shapeOf(int kind, const Vec3& v)
{
    const VectorSettings& s = renderSettings.vectors;
    double m = length(v);
    switch (kind) {
    case kGlyphAngularVelocity: return {s.rotVelocityLength, 0.9f, 0.05f, gradientColor(m, s.maxRVelocity)};
    case kGlyphNormal: return {s.transVelocityLength, 1.0f, 0.085f, {0, 0, 0}};
    case kGlyphField: return {s.fieldVelocityLength, 0.925f, 0.05f, gradientColor(m, s.maxFieldVector)};
    default: return {s.transVelocityLength, 0.925f, 0.05f, gradientColor(m, s.maxVelocity)};
    }
}

// A side vector as long as v: v x z, or y when v is parallel to z.
Vec3 sideOf(const Vec3& v)
{
    // A zero v also comes here and gets a zero side, which keeps the division below from meeting a
    // zero length.
    if (v.x == 0 && v.y == 0)
        return {0, static_cast<float>(length(v)), 0};
    Vec3 g{v.y, -v.x, 0};
    // Stretches g to the length of v: (3, 0, 4) gives g = (0, -3, 0), k = 5/3 and the side (0, -5,
    // 0).
    float k = static_cast<float>(length(v) / length(g));
    return scale(g, k);
}

void segment(LineVertices& out, const Vec3& a, const Vec3& b, const Vec3& c)
{
    out.add(a, c, 1.0f);
    out.add(b, c, 1.0f);
}

}  // namespace

void addVectorGlyph(LineVertices& out, int kind, const Vec3& p, const Vec3& v)
{
    GlyphShape s = shapeOf(kind, v);
    Vec3 g = sideOf(v);
    Vec3 tip = add(p, scale(v, s.scale));
    Vec3 along = scale(v, s.head * s.scale), across = scale(g, s.halfWidth * s.scale);
    Vec3 w1 = add(add(p, across), along), w2 = add(sub(p, across), along);
    // The head fraction of 1 puts w1 and w2 level with the tip, so the line between them is the
    // bar of the T.
    if (kind == kGlyphNormal) {
        segment(out, p, tip, s.color);
        segment(out, w1, w2, s.color);
        return;
    }
    segment(out, p, tip, s.color);
    segment(out, w1, tip, s.color);
    segment(out, tip, w2, s.color);
    if (kind == kGlyphAngularVelocity) {
        // The second head is the first moved back by 0.05 of the length: tip at 0.95 instead of 1,
        // barbs at 0.85 instead of 0.9.
        Vec3 tip2 = add(p, scale(v, 0.95f * s.scale));
        Vec3 along2 = scale(v, 0.85f * s.scale), across2 = scale(g, 0.05f * s.scale);
        segment(out, tip2, add(add(p, across2), along2), s.color);
        segment(out, tip2, add(sub(p, across2), along2), s.color);
    }
}

namespace {

// The position of the path's point in an older frame; false where the path stops.
using OlderPoint = std::function<bool(int frame, Vec3& position)>;

void addPathThrough(LineVertices& out, const Vec3& newest, int frame, int geometryQualityNow, const OlderPoint& older)
{
    const int l = renderSettings.pathLength;
    if (l <= 0 || frame <= 0)
        return;
    const Vec3 c1 = renderSettings.pathColor1, c2 = renderSettings.pathColor2;
    Vec3 newer = newest, newerColor = c1;
    float newerAlpha = 1.0f;
    Vec3 p;
    // The frame is checked before older() is called, so the lookup never gets a negative one. A
    // refused frame ends the path; the gap is not bridged.
    for (int i = 0; i < l && frame - 1 - i >= 0 && older(frame - 1 - i, p); ++i) {
        // With l = 4 the older ends get f = 0.75, 0.5, 0.25 and 0, so a full path ends in
        // pathColor2.
        float f = 1.0f - static_cast<float>(i + 1) / static_cast<float>(l);
        Vec3 olderColor = add(scale(c1, f), scale(c2, 1 - f));
        float olderAlpha = geometryQualityNow >= 3 ? f : 1.0f;
        out.add(newer, newerColor, newerAlpha);
        out.add(p, olderColor, olderAlpha);
        newer = p;
        newerColor = olderColor;
        newerAlpha = olderAlpha;
    }
}

}  // namespace

void addPath(LineVertices& out, const ParticleRecord& record, int frame, int geometryQualityNow)
{
    // A particle's path runs only through the frames that hold it.
    addPathThrough(out, record.position(frame), frame, geometryQualityNow, [&](int f, Vec3& p) {
        if (!record.present(f))
            return false;
        p = record.position(f);
        return true;
    });
}

void addPath(LineVertices& out, const ParticleRecord& record, int frame, int geometryQualityNow,
             const PathFrames& gathered)
{
    // Only the older positions come from the gathered frames; the newest is still read from the
    // record.
    addPathThrough(out, record.position(frame), frame, geometryQualityNow, [&](int f, Vec3& p) {
        const PathFrames::Point* point = gathered.point(record.index, f);
        if (!point || !point->present)
            return false;
        p = point->position;
        return true;
    });
}
