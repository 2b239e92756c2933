#pragma once

#include "data/SceneSettings.h"
#include "data/Vec3.h"
#include "render/SphereShaders.h"

class ParticleSystem;

// Geometry quality 0..4 (Low .. Ultra-high): which of a type's five lists is drawn.
extern int geometryQuality;

// Slices (around an axis) and stacks (along it, or rings of a cap) of
// tessellation levels 0..6.
constexpr int kTessellationLevels = 7;
extern const int kQualitySlices[kTessellationLevels];
extern const int kQualityStacks[kTessellationLevels];

// Drawing settings shared by the renderer, the overlay and the settings
// store; one instance, `renderSettings`.
struct RenderSettings {
    VectorSettings vectors;
    float lineWidth = 1.0f;
    float pointSize = 4.0f;
    bool useMarkColor = true;
    // Magenta: apart from the type colours and from both ends of the usual
    // gradients (a red mark would look like the fastest particles).
    Vec3 markColor{1, 0, 1};
    int pathLength = 25;
    Vec3 pathColor1{0, 1, 0};  // at the particle
    Vec3 pathColor2{0, 1, 1};  // at the oldest point
    bool drawNormals = false;
    bool drawAxes = false;
    // The colour bar of the colour quantity and the frame's time, drawn
    // into the picture (and so into saved images and films).
    bool drawLegend = false;
    bool drawTimeLabel = false;
    // The spray cone: apex, target, and the radius of the drum it is cut by.
    bool drawCameraCone = false;
    Vec3 conePosition{0, 0, 0};
    Vec3 coneTarget{0, 0, 0};
    float coneDrumRadius = 0.3048f;
    Vec3 overlayTextColor{1, 1, 1};
    // The view's clear colour.
    Vec3 backgroundColor{0.2f, 0.2f, 0.2f};
    float ambientLevel = 0.05f;
    // The axes' length: times the camera's distance when they scale with
    // the view.
    float axisScale = 0.5f;
    bool axesScaleWithView = true;
    // How surface-map values become colours: 0 linear, 1 logarithmic,
    // 2 square root.
    int surfaceMapScale = 0;
    // The pair the sphere shader mode draws with, chosen with its entry.
    SphereShaderFiles sphereShader{"Fixed.vert", "Sphere2.frag", false};
    // Samples per pixel of the window's picture: at 8 the sphere programs
    // are told twice the viewport.
    int multisampleSamples = 0;
};

extern RenderSettings renderSettings;

// Chooses a Sphere Shader Type entry: its pair by the quality and lighting
// of this moment, and the sphere shader on; motion blur also needs
// z-sorted transparency to fade its trails.
void chooseSphereShader(ParticleSystem& system, SphereShader entry);
