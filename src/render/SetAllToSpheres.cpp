/*
 * Swaps the library's particle ranges for a single sphere type, then copies its row into the
 * particle records.
 */
#include "render/SetAllToSpheres.h"

#include "data/ParticleSystem.h"
#include "render/ShapeLibrary.h"

#include <mutex>

void setAllToSpheres(ShapeLibrary& library, ParticleSystem& system, double radius)
{
    library.clearParticleTables();
    ParticleType type;
    ShapeElement& sphere = type.elements.emplace_back();
    sphere.kind = ShapeElement::Kind::Sphere;
    sphere.params[0] = radius;
    library.buildType(type);
    // Taken only after the lists are built, so the lock covers just the record changes.
    std::lock_guard<DataLock> hold(system.dataLock());
    library.assignToParticles(system);
    frameCacheValid = false;
}
