/*
 * Gives the particles one sphere drawing: clears the library's tables, builds a one-element type
 * of the given radius, and takes the data lock just for the assignment that follows.
 */
#include "scene/SetAllToSpheres.h"

#include "data/ParticleSystem.h"
#include "render/ShapeLibrary.h"

#include <mutex>

void setAllToSpheres(ShapeLibrary& library, ParticleSystem& system, double radius)
{
    library.clearParticleTables();
    library.beginType(0, 1, false, 0, 2, true);
    ShapeElement sphere;
    sphere.kind = ShapeElement::Kind::Sphere;
    sphere.params[0] = radius;
    library.addElement(sphere);
    library.buildType();
    std::lock_guard<DataLock> hold(system.dataLock());
    library.assignToParticles(system);
    frameCacheValid = false;
}
