#pragma once

#include "data/Vec3.h"
#include "render/RenderSettings.h"
#include "render/RetainedGeometry.h"
#include "render/ShapeListBackend.h"
#include "scene/ParticleType.h"

#include <memory>
#include <string>

class ParticleSystem;

// The unit-sphere lists of the last library made (0 when none): a particle
// whose file gave its radius, and that has no type of its own, is drawn as
// these scaled by its radius.
extern int radiusSphereLists;

// Particle types made of shape elements, each built into five lists (one per
// geometry quality), and the per-particle tables that say which particle
// takes which type.
class ShapeLibrary : public ShapeBuilder {
public:
    // Builds the five unit-sphere lists through the backend (a counting
    // backend of its own when none is given). The backend must outlive it.
    explicit ShapeLibrary(ShapeListBackend* backend = nullptr);
    ~ShapeLibrary() override;
    ShapeLibrary(const ShapeLibrary&) = delete;
    ShapeLibrary& operator=(const ShapeLibrary&) = delete;

    void beginDescriptor(const std::string& folder) override;
    // The type's first list name, or -1 (no elements, no lists).
    int buildType(const ParticleType& type) override;

    // Gives particle i the row min(i, rows - 1); nothing when no row exists.
    // Particles of a type that built no lists keep what they had.
    void assignToParticles(ParticleSystem& system) const override;
    void clearParticleTables();
    // One past the last particle number a built type covers.
    int rows() const;

    // The static object's lists (-1 when none was built) and colour.
    int staticLists() const override;
    bool staticHasColor() const override;
    Vec3 staticColor() const override;

    int unitSphereLists() const;
    // What list `name` holds, for drawing without lists (picking); null
    // for a name the library did not make.
    const RetainedGeometry* geometry(int name) const;

    // Files named by elements are looked up in this folder first, then in
    // the working folder.
    void setBaseFolder(const std::string& folder);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
