#pragma once

// What a descriptor may change outside the particle data: the camera, the
// axes switch and the view's list of marked particles.
class SceneControls {
public:
    virtual ~SceneControls() = default;
    // Flies the camera to look along axis 0, 1 or 2 (x, y, z).
    virtual void viewAlongAxis(int axis, int rate) = 0;
    // 0 perspective, 1 orthographic.
    virtual void setProjection(int projection) = 0;
    virtual void setDrawAxes(bool on) = 0;
    virtual void addMarkedParticle(int particle) = 0;
};
