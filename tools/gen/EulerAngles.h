#pragma once

#include "Quaternion.h"
#include "Vector.h"

// The angles (eta, xi, lambda) of the 12-column layout: about x by eta, then
// about the turned y by xi, then about the turned z by lambda, so that
// q = qx(eta) qy(xi) qz(lambda), as the reader composes them.
// xi comes out in [-pi/2, pi/2], the others in [-pi, pi].
Vec3d eulerAngles(const Quat& q);
