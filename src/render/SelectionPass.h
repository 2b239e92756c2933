#pragma once

#include "data/Vec3.h"
#include "render/PickRules.h"
#include "render/SelectionSprites.h"
#include "render/ViewMatrix.h"
#include "render/gl/Framebuffer.h"
#include "render/gl/GLCapabilities.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class ParticleSystem;
class ShapeLibrary;

// The two passes that ask what the picture shows: the pick and the region. Both
// draw every drawn particle as its solid geometry (its type's lists at the
// current quality, shapeless ones as their marker cross), whatever points,
// sphere sprites or transparency the picture uses, with lighting, texturing,
// blending, smoothing and programs off, and never in GL_SELECT mode: Mesa
// crashes there on lists that mix primitive kinds. The shapes come from the
// lists' retained geometry, turned and moved on the CPU into large vertex
// arrays (a list call per particle costs llvmpipe more than the few dozen
// triangles it draws). Particles whose bounding sphere lies outside the
// asked part of the view are not drawn at all, so a pick costs a small part
// of a picture.
class SelectionPass {
public:
    SelectionPass() = default;
    SelectionPass(const SelectionPass&) = delete;
    SelectionPass& operator=(const SelectionPass&) = delete;

    // The library whose lists the particles draw with, for their extents;
    // without one every drawn particle is drawn.
    void setShapeLibrary(const ShapeLibrary* library) { library_ = library; }

    // The particle seen nearest within the box of `box` x `box` pixels centred
    // on pixel (x, y) (y down) of a width x height view of frame `frame`: each
    // particle with a unique colour into a frame buffer of its own, then
    // nearestHit over the particles seen, in index order, at their nearest
    // depth. -1 when nothing is there, outside the view, for an empty view or
    // without the frame. Hidden and bounds-culled particles are not drawn,
    // nor is the static object: only particles are picked.
    int pick(ParticleSystem& system, int frame, const CameraMatrices& camera, int x, int y, int width, int height,
             int box = 3);

    // The visibility selection of `region` (whole(): the view), drawn apart
    // from the picture: every particle by its id into a frame buffer of the
    // region's size that maps it pixel for pixel, the static object as
    // background, then the ids read back. A particle with a pixel there is
    // visible; a drawn particle without one whose centre lies in the region
    // is occluded. The selected ones take `options`' actions. Nothing without
    // frame buffer objects (supported = false).
    VisibilityCounts select(ParticleSystem& system, int frame, const CameraMatrices& camera, int width, int height,
                            const PixelRegion& region, const VisibilityOptions& options,
                            const GLCapabilities& capabilities);

    // What a list draws, as triangles, lines and points about its origin;
    // unitSphere calls opened into the unit spheres' own geometry.
    struct SolidMesh {
        // Triangles as indices into their own vertices.
        std::vector<Vec3> vertices;
        std::vector<std::uint32_t> triangles;
        std::vector<Vec3> lines;
        std::vector<Vec3> points;
    };

private:
    // The drawn particles whose bounds reach into the view of `toClip`.
    void gatherCandidates(ParticleSystem& system, int frame, const GLMatrix& toClip);
    float boundingRadius(const ParticleSystem& system, int index);
    const SolidMesh* meshOf(int listName);
    // One particle from its list: for geometry the library does not hold.
    void drawParticle(const ParticleSystem& system, int frame, int index) const;
    void drawStatic(const ParticleSystem& system) const;
    bool drawIds(const ParticleSystem& system, int frame, const GLMatrix& projection, const GLMatrix& modelView,
                 int width, int height, bool withStatic, std::vector<std::uint32_t>& ids,
                 std::vector<std::uint32_t>* depths);

    const ShapeLibrary* library_ = nullptr;
    // Where particles are drawn by their ids; deleted with the pass, in
    // the context that must then be current.
    Framebuffer target_;
    std::vector<int> candidates_;
    // Bounding radius by list name; negative: unknown.
    std::map<int, float> radii_;
    // By list name; null: drawn from its list.
    std::map<int, std::unique_ptr<SolidMesh>> meshes_;
    float crossHalfLength_ = 0;
    // Plain spheres drawn as ray-cast points where the context can.
    SelectionSprites sprites_;
    std::optional<GLCapabilities> capabilities_;
};
