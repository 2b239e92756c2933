#pragma once

#include "data/Vec3.h"

// One scene light. Its diffuse and specular colour is (b, b, b, 1) for
// brightness b; a light that is not positional shines from a direction.
struct SceneLight {
    bool enabled = true;
    Vec3 position;
    double brightness = 1.0;
    bool positional = false;
};

// The two lights as a new view has them, and as the scene dialog's reset
// restores them.
inline void defaultLights(SceneLight (&lights)[2])
{
    lights[0] = {true, {0.25f, 0.25f, 0.1f}, 1.0, false};
    lights[1] = {true, {-0.3f, -0.2f, 0.075f}, 0.5, false};
}
