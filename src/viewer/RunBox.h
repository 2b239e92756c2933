#pragma once

#include "data/Vec3.h"

#include <optional>

class ParticleSystem;

// The box around the present particles with finite coordinates of the
// first frame that has any (and the static object a descriptor shows, as
// far as it reaches), and the room a particle takes about its centre
// (its largest radius where the file gives radii, else half the typical
// spacing of the particles).
struct RunBox {
    int frame = 0;
    Vec3d low{};
    Vec3d high{};
    double margin = 0;

    // Half the box's diagonal with the margin: the size its vectors and
    // markers scale with.
    double extent() const;
};

// Under the data lock. None while no frame holds a particle.
std::optional<RunBox> firstRunBox(const ParticleSystem& system);

// The radius about the origin within which the whole run lies, every frame
// of it, with its particles' room and the static object a descriptor shows.
double runReach(const ParticleSystem& system, double margin);
