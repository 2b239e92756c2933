#pragma once

#include "Vec3.h"

// One scene light. Its diffuse and specular colour is (b, b, b, 1) for
// brightness b; a light that is not positional shines from a direction.
struct SceneLight {
    bool enabled = true;
    Vec3 position;
    double brightness = 1.0;
    bool positional = false;
};
