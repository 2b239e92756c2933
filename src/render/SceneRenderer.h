#pragma once

#include "data/Vec3.h"
#include "render/HandleMarker.h"
#include "render/ParticleDrawer.h"
#include "render/SceneLight.h"
#include "render/SelectionPass.h"
#include "render/ViewMatrix.h"
#include "render/VolumeDrawer.h"
#include "render/WallDrawer.h"
#include "render/gl/GLCapabilities.h"

#include <optional>
#include <string>
#include <utility>

class ParticleSystem;

// Draws one frame of the loaded data into the current GL context: lights
// fixed in the world, the camera, the particles, and the axes.
class SceneRenderer {
public:
    explicit SceneRenderer(ParticleSystem& system);

    void initGLState();
    // Draws frame `frame` (-1: no particles, axes only) as `camera` sees it;
    // clear: colour and depth first.
    void drawFrame(int frame, bool clear, const CameraView& camera);
    // The particle drawn nearest at pixel (x, y) (y down) of a width x
    // height view of `frame` through `camera`, within a 3 x 3 pixel box
    // or -1. A hit particle toggles: marked or hidden back to
    // unmarked, else to markValue (0 mark, 2 hide).
    int PickParticle(int frame, const CameraView& camera, int x, int y, int width, int height, int markValue);
    // Both lights at their defaults, as the scene dialog's reset restores them.
    void resetLights();

    SceneLight lights[2];
    // The walls drawn with the particles (the view's); none when null.
    Walls* walls = nullptr;
    // Set in the positioner modes: the handle of the point being moved,
    // drawn with the axes pass even when the axes are off.
    std::optional<HandleMarker> positionerHandle;
    // Cleared when a picture is finished.
    bool drawing = false;

    const Vec3& eye() const { return eye_; }
    const Vec3& viewDirection() const { return viewDirection_; }
    ParticleDrawer& drawer() { return drawer_; }
    // The pick and the visibility selection.
    SelectionPass& selection() { return selection_; }
    VolumeDrawer& volume() { return volume_; }
    // Why a wall was left out of the last pictures, once; empty when none was.
    std::string takeWallFailure() { return std::exchange(wallFailure_, {}); }

private:
    void placeCamera(const CameraView& camera);
    void placeLights() const;
    void drawAxesPass(double cameraDistance);
    void drawVolumeStep(const CameraView& camera);
    void drawWalls(int frame, WallDrawer::Pass pass);

    ParticleSystem& system_;
    ParticleDrawer drawer_;
    SelectionPass selection_;
    VolumeDrawer volume_;
    WallDrawer wallDrawer_;
    GLCapabilities capabilities_;
    std::string wallFailure_;
    Vec3 eye_, target_, viewDirection_{0, 0, -1};
};

// Loads a camera's matrices: the projection onto the current one (the
// identity, or a pick matrix), then the model-view, which stays the current
// mode.
void loadCameraMatrices(const CameraMatrices& matrices);
