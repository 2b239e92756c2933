#pragma once

#include <string>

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
