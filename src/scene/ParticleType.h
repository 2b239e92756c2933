#pragma once

#include "data/Vec3.h"

#include <cmath>
#include <string>
#include <vector>

class ParticleSystem;

// One primitive of a particle type, as the descriptor gives it.
struct ShapeElement {
    enum class Kind { Sphere, Cylinder, Cone, Plate, Cap, Colour, FlipSurface, File, Line, ObjFile };

    Kind kind = Kind::Sphere;
    // sphere: radius; cylinder: radius, length; cone: r1, r2, half angle;
    // plate: four corners (x, y, z each); cap: base radius, height;
    // colour: r, g, b; line: end points P, Q; objfile: scale.
    double params[12] = {};
    float position[3] = {};
    float angles[3] = {};       // radians, about x, then y, then z
    float orientation[4] = {};  // q0 (scalar), q1, q2, q3; all zero = none
    std::string fileName;       // file and objfile elements
};

// A particle type as the descriptor gives it: which particles take it, how
// it is drawn, and its elements in file order (a colour element first when
// the type has one).
struct ParticleType {
    // -1 for the static object.
    int first = 0;
    int count = 1;
    bool inverted = false;
    int qualityOffset = 0;
    // 0 off, 1 on, 2 texturing left as it is.
    int textureMode = 2;
    bool transparent = true;
    std::vector<ShapeElement> elements;
};

// An axis-aligned box; empty until a point is added.
struct ShapeBox {
    Vec3d low{HUGE_VAL, HUGE_VAL, HUGE_VAL};
    Vec3d high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

    bool empty() const { return low[0] > high[0]; }
    void add(const Vec3d& point);
};

// The box the type's drawing fills about its centre; shapes whose size the
// descriptor does not give (mesh files) are left out.
ShapeBox typeBox(const ParticleType& type);

// What turns the descriptor's types into drawable shapes: the renderer's
// shape library. The reader hands it each type as the type ends.
class ShapeBuilder {
public:
    virtual ~ShapeBuilder() = default;
    // A new descriptor: no particle takes a type yet; element files are
    // looked up in `folder` first.
    virtual void beginDescriptor(const std::string& folder) = 0;
    // The type's drawing, or -1 when it has nothing to draw.
    virtual int buildType(const ParticleType& type) = 0;
    // Gives every particle its type's drawing; under the data lock.
    virtual void assignToParticles(ParticleSystem& system) const = 0;
    // The static object's drawing (-1 when none was built) and colour.
    virtual int staticLists() const = 0;
    virtual bool staticHasColor() const = 0;
    virtual Vec3 staticColor() const = 0;
};
