#pragma once

#include "data/SceneSettings.h"
#include "render/ViewMatrix.h"

// The scene view's camera: a target, two angles and a distance (orbit mode),
// or an explicitly placed eye (free mode); mouse navigation and the short
// animations that run one step per picture.
class OrbitCamera {
public:
    int lastMouseX = 0;
    int lastMouseY = 0;
    // 0 rotate, 1 pan sideways/vertically, 2 pan sideways/forwards, 3 zoom.
    int dragMode = 0;
    // 0 perspective, 1 orthographic, 2 fixed plot box, 3 left eye, 4 right eye.
    int projection = 0;
    bool flipAxis = true;
    bool orbit = true;
    // The point looked at, in world coordinates whatever the up axis.
    Vec3d target{0, 0, 0};
    // Around the vertical axis.
    double azimuth = 0.0;
    // From +y, kept in [epsilon, pi - epsilon].
    double polar = 0.0;
    double minZ = 0.1;
    double maxZ = 10.0;
    // When set, every picture takes minZ and maxZ from dataReach, so that
    // nothing of the run is clipped at any distance.
    bool autoDepth = false;
    // The radius about the origin within which all of the run lies (its
    // largest position magnitude plus its largest particle radius).
    double dataReach = 0.0;
    // Also the half-height of the orthographic view.
    double distance = 1.0;
    double panScale = 1.0;
    double aspect = 1.0;
    // Vertical field of view in degrees.
    double angle = 65.0;
    double eyeSeparation = 0.01;
    double focalFactor = 0.85;
    Vec3d eye{0, 0, 0};
    // The world axis shown upwards: exactly (0, 1, 0), (1, 0, 0) or (0, 0, 1).
    // The angles are taken about it: polar from it, azimuth around it.
    Vec3d up{0, 1, 0};
    double epsilon = 1e-12;
    double azimuthStep = 0.0;
    double polarStep = 0.0;
    double distanceFactor = 1.0;
    int stepsLeft = 0;

    // One animation step, the eye, and the matrices of the next picture.
    CameraMatrices Prepare();
    // Prepare, with where the camera then stands, as the renderer takes it.
    CameraView PrepareView();
    // How big the box low..high appears in the next picture: the larger of
    // the shares of the picture's width and height that the part of it
    // inside the view volume spans; 0 when none of it is inside. Leaves the
    // camera as it is (no animation step).
    double ShownShare(const Vec3d& low, const Vec3d& high) const;
    // Keeps polar in [epsilon, pi - epsilon].
    void ClampPolar();
    // Where the eye stands for the present angles, distance and target (the
    // stored eye in free mode).
    Vec3d EyeNow() const;

    // 0, 1 or 2: the world axis shown upwards.
    int UpAxis() const;
    void SetUpAxis(int axis);
    // World coordinates to the frame whose y is the up axis, and back.
    Vec3d ToUpFrame(const Vec3d& world) const;
    Vec3d FromUpFrame(const Vec3d& framed) const;
    // Aims at the box low..high (widened by margin on every side) from the
    // present angles, at the distance where it spans `share` of the
    // picture's width or height, whichever it fills first; the depth range
    // becomes automatic. Orbit mode.
    void FrameBox(const Vec3d& low, const Vec3d& high, double margin, double share);
    // minZ and maxZ from dataReach for the present eye (autoDepth).
    void FitDepthRange();

    // The working values the view starts with.
    void SetViewDefaults();
    // The distance and depth range, which the data's auto-set tunes.
    CameraSettings Reach() const { return {distance, minZ, maxZ}; }
    void UseSettings(const CameraSettings& settings);
    void SetDistance(double d);
    void SetFree(const Vec3d& eyePoint, const Vec3d& targetPoint);
    void SetTarget(double x, double y, double z);
    // Eye then target.
    std::array<double, 6> GetEyeAndTarget() const;

    // One mouse-move step to window coordinate x or y.
    void DragHorizontal(int x);
    void DragVertical(int y);
    // A wheel message; only the sign of delta counts.
    void Wheel(int delta);

    // Flies in about half a second to look along axis 0, 1 or 2.
    void StartViewAlongAxis(int axis, int fps);
    void StartSpin(double step);
    void StartTilt(double step);
    void StartZoom(double factor);
    void StopAnimation();

    void ToggleProjection();
};
