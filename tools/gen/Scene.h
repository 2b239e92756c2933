#pragma once

#include "Quaternion.h"
#include "Vector.h"
#include "WallWriter.h"

#include <string>
#include <vector>

struct Particle {
    Vec3d position;
    Quat orientation;
    Vec3d velocity;
    // Angular velocity in the particle's own frame.
    Vec3d bodySpin;
};

// Something that moves particles; asked for its state at frame times in
// increasing order.
class Scene {
public:
    virtual ~Scene() = default;
    virtual void advanceTo(double time) = 0;
    virtual const std::vector<Particle>& particles() const = 0;
    // One line for the preamble, without the leading "# ".
    virtual std::string description() const = 0;
    // The scene's walls at a time, as triangles; none for a scene without.
    virtual std::vector<Triangle> walls(double /*time*/) const { return {}; }
    // Whether the walls move, and so are written for every frame.
    virtual bool wallsMove() const { return false; }
};
