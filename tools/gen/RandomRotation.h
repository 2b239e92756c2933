#pragma once

#include "Quaternion.h"
#include "SplitMix.h"
#include "Vector.h"

// A unit vector, uniformly distributed over directions.
Vec3d randomDirection(SplitMix& random);

// A unit quaternion, uniformly distributed over rotations.
Quat randomOrientation(SplitMix& random);
