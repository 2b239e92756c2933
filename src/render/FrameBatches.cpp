/*
 * Sorts one frame's particles into the lists they are drawn from, according to the system's
 * options, its colour scheme and what each particle carries. A rebuild empties the old batches,
 * sets the capacity of the line buffers from the particle and mark counts, then makes one pass in
 * which a particle joins at most one body batch. Vectors and paths are added in the same pass,
 * whether or not the body is drawn. Translucent instances are left unsorted, since their order
 * depends on the eye, which only sortByDepth() is given.
 */
#include "render/FrameBatches.h"

#include "analysis/Gradient.h"
#include "data/ColorMap.h"
#include "data/DataMaxima.h"
#include "data/ParticleSystem.h"
#include "data/SurfaceMap.h"
#include "render/RenderSettings.h"
#include "render/ShapeLibrary.h"
#include "render/VectorGlyphs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kMaxVectorVertices = 6291456;
// Room for all three glyphs of a particle: 6 + 10 + 4 vertices.
constexpr std::size_t kVectorVerticesPerParticle = 20;

Vec3 lookupRatio(double value, double maximum)
{
    // With a maximum of zero the lookup uses the gradient's start instead of dividing by zero.
    return currentGradient().lookup(maximum != 0 ? value / maximum : 0.0);
}

std::size_t pathCapacity(const ParticleSystem& system, int marked)
{
    std::size_t frames = static_cast<std::size_t>(system.frameCount());
    std::size_t particles = static_cast<std::size_t>(system.particleCount());
    std::size_t base = std::max(4 * frames + 256, frames + 32 * particles + 256);
    // A path never runs through more frames than there are, however long
    // it is set.
    std::size_t length = std::min(frames, static_cast<std::size_t>(std::max(0, renderSettings.pathLength)));
    // Two vertices for each frame of each marked path. With 1000 frames, 100 particles, 10 marks
    // and a path length of 500, the base is 4456 and this is 10000, so 10000 is reserved.
    std::size_t needed = 2 * static_cast<std::size_t>(marked) * length;
    return std::max(base, needed);
}

std::uint8_t colorByte(float v)
{
    // Clamped first, since a value outside 0..1 would wrap round in the byte; 0.5 gives 127.5 and
    // rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SpritePoint spritePoint(const InstanceEntry& e, const ParticleRecord& r, float alpha, Vec3 velocity, float factor)
{
    return {e.position,
            {colorByte(e.color.x), colorByte(e.color.y), colorByte(e.color.z), colorByte(alpha)},
            r.radius,
            {velocity.x * factor, velocity.y * factor, velocity.z * factor}};
}

// What the velocity programs take: velocities at the length vectors are drawn.
float spriteVelocityFactor()
{
    // With a maximum of 2 and a vector length of 0.5 the factor is 0.25, so the fastest particle
    // gets length 0.5. A zero maximum gives zero velocities.
    const float maximum = dataMaxVelocity.load();
    return maximum != 0 ? renderSettings.vectors.transVelocityLength / maximum : 0.0f;
}

}  // namespace

const float* surfaceMapOf(const ParticleRecord& r, int frame, int resolution)
{
    // A resolution of 0 is how rebuild() says that no maps are loaded. The sign of the frame is
    // tested before the cast, which would turn a negative one into a huge index.
    if (resolution < 1 || frame < 0 || static_cast<std::size_t>(frame) >= r.surfaceMaps.size())
        return nullptr;
    // The record keeps ownership; the pointer is good only until its map is replaced.
    return r.surfaceMaps[static_cast<std::size_t>(frame)].get();
}

ColorSource colorSourceOf(const ParticleSystem& system)
{
    switch (system.colorScheme()) {
    case 2: return ColorSource::Velocity;
    case 3: return ColorSource::RotVelocity;
    case 4: return ColorSource::Position;
    // Any other scheme number falls back to the colour map if one is loaded, else to white.
    default: return system.colorMapLoaded ? ColorSource::ColorMap : ColorSource::White;
    }
}

Vec3 instanceColor(const ParticleRecord& r, ColorSource source, int frame)
{
    // Any mark state but unmarked takes the mark colour here, whereas rebuild() draws paths for
    // kMarked alone.
    if (r.markState != kUnmarked && renderSettings.useMarkColor)
        return renderSettings.markColor;
    if (r.hasPatternColor)
        return r.currentColor;
    switch (source) {
    case ColorSource::ColorMap: return colorMapColor(r, frame);
    case ColorSource::Velocity:
        return lookupRatio(length(r.vector(frame, kVelocity)), renderSettings.vectors.maxVelocity);
    case ColorSource::RotVelocity:
        return lookupRatio(length(r.vector(frame, kAngularVelocity)), renderSettings.vectors.maxRVelocity);
    case ColorSource::Position: return lookupRatio(length(r.position(frame)), dataMaxPosition.load());
    default: return r.type > 0 ? typeColor(r.type) : Vec3{1, 1, 1};
    }
}

Vec3 typeColor(int type)
{
    // Well apart from each other and from white, the colour of no type.
    static const Vec3 kPalette[] = {{0.90f, 0.30f, 0.25f}, {0.25f, 0.55f, 0.90f}, {0.35f, 0.80f, 0.35f},
                                    {0.95f, 0.75f, 0.20f}, {0.70f, 0.40f, 0.85f}, {0.25f, 0.80f, 0.80f},
                                    {0.95f, 0.55f, 0.20f}, {0.60f, 0.60f, 0.60f}};
    constexpr int kColors = static_cast<int>(sizeof kPalette / sizeof kPalette[0]);
    // Types count from 1 and repeat after eight: 9 gets the colour of 1. The second remainder
    // keeps the index in range for type 0 or below, so 0 gives 7.
    return kPalette[((type - 1) % kColors + kColors) % kColors];
}

void FrameBatches::rebuild(const ParticleSystem& system, int frame, int quality)
{
    const int n = system.particleCount();
    // Colour schemes look their colours up from the first particles drawn on.
    if (n > 0)
        currentGradient().ensureTable();
    // The batches are reused from frame to frame, so what the last rebuild left must go before
    // anything is added.
    opaque.clear();
    transparent.clear();
    opaqueSprites.clear();
    transparentSprites.clear();
    crosses.clear();
    mapped.clear();
    mapResolution = system.surfaceMapLoaded ? surfaceMapResolution.load() : 0;
    vectors.clear();
    paths.clear();
    tracked = 0;
    int marked = 0;
    // Marks are counted ahead of the main pass because the path buffer is sized from them.
    // Particles not drawn count too, so this can exceed the number of paths added.
    for (int i = 0; i < n; ++i)
        marked += system.record(i).markState == kMarked;
    // The cap takes over from 314573 particles on, where 20 vertices each would come to 6291460.
    vectors.setCapacity(
        std::min(kVectorVerticesPerParticle * static_cast<std::size_t>(std::max(n, 0)), kMaxVectorVertices));
    paths.setCapacity(pathCapacity(system, marked));
    const ColorSource source = colorSourceOf(system);
    const bool drawParticles = system.getOption(kDrawParticles);
    const bool transparency = system.getOption(kTransparency);
    const bool trans = system.getOption(kDrawTransVectors), rot = system.getOption(kDrawRotVectors);
    const float crossHalfLength = markerCrossHalfLength(system.particleSpacing());
    const bool points = system.getOption(kUsePoints);
    const bool shader = system.getOption(kSphereShader) || system.getOption(kSecondShader);
    const float alpha = static_cast<float>(system.transparencyAlpha), factor = spriteVelocityFactor();
    // A run whose file gave radii draws its untyped particles as spheres of them.
    const bool byRadius = system.radiiGiven() && radiusSphereLists > 0;
    // Gathered positions are used only while the run is streamed; otherwise addPath() gets no
    // gathered frames, even if the pointer is set.
    const bool gathered = gatheredPaths && system.frameStore() && system.frameStore()->streaming();
    for (int i = 0; i < n; ++i) {
        // A hidden particle is left out altogether, with its vectors and its path.
        if (!system.isDrawn(i))
            continue;
        const ParticleRecord& r = system.record(i);
        Vec3 p = r.position(frame);
        // With transparency switched off, translucent particles lose their bodies but keep their
        // vectors and paths.
        if (drawParticles && (system.isOpaque(i) || transparency)) {
            Orientation o = r.orientation(frame);
            InstanceEntry e{p, {o.angle, o.x, o.y, o.z}, instanceColor(r, source, frame), r.shapeLists, i, 0.0f};
            // Swapping the list base also makes the cross tests below fail, so such a particle
            // keeps its own radius and is not drawn as a cross.
            if (byRadius && r.shapeLists == markerCrossLists) {
                e.listBase = radiusSphereLists;
                e.scale = r.radius;
            }
            const bool opaqueOne = system.isOpaque(i);
            // The order of these branches decides: sprites come before the rest, and a translucent
            // particle goes to the transparent batch even if it has a surface map, because mapped
            // and crosses take opaque ones only.
            if (points || (shader && r.sphereLike)) {
                SpritePoint sprite = spritePoint(e, r, opaqueOne ? 1.0f : alpha, r.vector(frame, kVelocity), factor);
                // A particle of no given size takes its marker's, which the
                // particles' spacing sets, not a fixed radius that would fill
                // a millimetre run's picture.
                if (e.listBase == markerCrossLists && markerCrossLists > 0)
                    sprite.radius = crossHalfLength;
                (opaqueOne ? opaqueSprites : transparentSprites).push_back(sprite);
            } else if (!opaqueOne)
                transparent.push_back(e);
            else if (surfaceMapOf(r, frame, mapResolution))
                addMapped(e, r);
            else if (e.listBase == markerCrossLists && markerCrossLists > 0)
                crosses.add(e.position, e.rotation, e.color, crossHalfLength);
            else
                opaque.push_back(e);
        }
        if (trans)
            addVectorGlyph(vectors, kGlyphVelocity, p, r.vector(frame, kVelocity));
        if (rot)
            addVectorGlyph(vectors, kGlyphAngularVelocity, p, r.vector(frame, kAngularVelocity));
        if (renderSettings.drawNormals)
            addVectorGlyph(vectors, kGlyphNormal, p, r.vector(frame, kNormal));
        if (r.markState == kMarked) {
            if (gathered)
                addPath(paths, r, frame, quality, *gatheredPaths);
            else
                addPath(paths, r, frame, quality);
            // Counts the marked particles that are drawn, not all that are marked.
            ++tracked;
        }
    }
}

void FrameBatches::addMapped(InstanceEntry e, const ParticleRecord& r)
{
    // The entry was passed by value, so the caller's copy keeps its scale.
    e.scale = r.radius;
    mapped.push_back(e);
}

void sortByDepth(std::vector<InstanceEntry>& entries, const Vec3& eye, const Vec3& d)
{
    // The key is the dot product of d with the offset from the eye. With the eye at the origin and
    // d = (0, 0, -1), z = -5 gives 5 and z = -2 gives 2, so the first is drawn earlier and the
    // nearer one blends over it.
    for (InstanceEntry& e : entries)
        e.sortKey = (e.position.x - eye.x) * d.x + (e.position.y - eye.y) * d.y + (e.position.z - eye.z) * d.z;
    // Entries of equal depth may come out in any order, as std::sort is not stable.
    std::sort(entries.begin(), entries.end(),
              [](const InstanceEntry& a, const InstanceEntry& b) { return a.sortKey > b.sortKey; });
}
