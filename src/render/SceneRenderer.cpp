/*
 * Draws a picture in a fixed order of passes and turns a click into a changed mark. A frame sets
 * its blend and size state, clears on request, places the camera and then the lights, and draws
 * opaque walls, particles, translucent walls, volume slices and finally the axes. The camera step
 * also stores the eye, target and view direction that the particle and volume passes read, so it
 * must come before them. Picking hands the drawing to the selection pass and then edits the
 * particle's record under the data lock.
 */
#include <GL/glew.h>

#include "render/SceneRenderer.h"

#include "analysis/VolumeData.h"
#include "data/ParticleSystem.h"
#include "render/Axes.h"
#include "render/PickRules.h"
#include "render/RenderSettings.h"
#include "render/ShapeLibrary.h"

#include <cmath>
#include <mutex>

SceneRenderer::SceneRenderer(ParticleSystem& system) : system_(system)
{
    resetLights();
}

void SceneRenderer::resetLights()
{
    defaultLights(lights);
}

void SceneRenderer::initGLState()
{
    capabilities_ = GLCapabilities::query();
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Clamping to the edge needs GL 1.2; older contexts get the plain clamp.
    GLint wrap = GLEW_VERSION_1_2 ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (GLEW_VERSION_1_2 && GLEW_ARB_multisample)
        glEnable(GL_MULTISAMPLE_ARB);
    if (GLEW_EXT_texture_filter_anisotropic) {
        // The query replaces this value with the largest degree the driver offers.
        GLfloat anisotropy = 8.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_NORMALIZE);
    glPointSize(renderSettings.pointSize);
    glLineWidth(1.0f);
    placeLights();
    // Rescaling is the cheaper way to keep normals at unit length, but it only works for uniform
    // scaling; full normalising is the fallback.
    glEnable(GLEW_EXT_rescale_normal ? GL_RESCALE_NORMAL : GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_LINE_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

// Light positions go in after the camera, so the lights stay put in the
// world while the camera moves. The whole record goes in every picture, so
// a brightness changed at run time shows in the next one.
void SceneRenderer::placeLights() const
{
    const float a = renderSettings.ambientLevel;
    const GLfloat ambient[4] = {a, a, a, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    for (int i = 0; i < 2; ++i) {
        const SceneLight& l = lights[i];
        // A last component of 0 makes GL treat the position as a direction, 1 as a point.
        const GLfloat position[4] = {l.position.x, l.position.y, l.position.z, l.positional ? 1.0f : 0.0f};
        glLightfv(GL_LIGHT0 + i, GL_POSITION, position);
        // The sphere programs add up both lights whether they are on or not:
        // a light that is off gives them no colour.
        const GLfloat b = l.enabled ? static_cast<GLfloat>(l.brightness) : 0.0f;
        const GLfloat colour[4] = {b, b, b, 1};
        glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, colour);
        glLightfv(GL_LIGHT0 + i, GL_SPECULAR, colour);
        if (l.enabled)
            glEnable(GL_LIGHT0 + i);
        else
            glDisable(GL_LIGHT0 + i);
    }
}

void loadCameraMatrices(const CameraMatrices& matrices)
{
    glMatrixMode(GL_PROJECTION);
    // Loading discards whatever projection is there, including a pick matrix; multiplying keeps it
    // and applies the camera first.
    if (matrices.replacesProjection)
        glLoadMatrixd(matrices.projection.data());
    else
        glMultMatrixd(matrices.projection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(matrices.modelView.data());
}

void SceneRenderer::placeCamera(const CameraView& camera)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    loadCameraMatrices(camera.matrices);
    eye_ = toFloats(camera.eye);
    target_ = toFloats(camera.target);
    // When eye and target coincide there is no direction to scale, and the zero vector is kept
    // instead of dividing by zero.
    Vec3 d{target_.x - eye_.x, target_.y - eye_.y, target_.z - eye_.z};
    if (length(d) > 0)
        normalise(d);
    viewDirection_ = d;
}

void SceneRenderer::drawFrame(int frame, bool clear, const CameraView& camera)
{
    drawing = true;
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(renderSettings.lineWidth);
    glPointSize(renderSettings.pointSize);
    if (clear) {
        const Vec3& background = renderSettings.backgroundColor;
        glClearColor(background.x, background.y, background.z, 0.0f);
        // glClear obeys the depth mask, so with writes left off the old depths would survive and
        // hide the new picture.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    placeCamera(camera);
    placeLights();
    // Opaque walls go in first so that their depths hide the particles behind them.
    drawWalls(frame, WallDrawer::Pass::Opaque);
    glColor4f(1, 1, 1, 1);
    drawer_.drawParticles(system_, frame, eye_, viewDirection_);
    // Translucent walls blend over what is already in the picture, so they have to follow the
    // particles.
    drawWalls(frame, WallDrawer::Pass::Translucent);
    drawVolumeStep(camera);
    glDisable(GL_TEXTURE_2D);
    if (renderSettings.drawAxes || positionerHandle)
        drawAxesPass(camera.distance);
    drawing = false;
}

void SceneRenderer::drawWalls(int frame, WallDrawer::Pass pass)
{
    if (!walls)
        return;
    wallDrawer_.draw(*walls, system_.frameStep(frame), pass, capabilities_, wallFailure_);
}

// The volume's translucent slices over the particles, which still hide
// what lies behind them.
void SceneRenderer::drawVolumeStep(const CameraView& camera)
{
    VolumeData& volume = currentVolume();
    if (!volume.enabled)
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Depth is still tested but not written, so slices do not hide one another; writing is turned
    // back on below, for later passes and clears.
    glDepthMask(GL_FALSE);
    volume_.draw(volume, eye_, target_, toFloats(camera.up));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::drawAxesPass(double cameraDistance)
{
    // With a scale of 0.5 and the camera 10 away the axes are 5 long; without view scaling they
    // are 0.5 at every distance.
    float length =
        renderSettings.axisScale * static_cast<float>(renderSettings.axesScaleWithView ? cameraDistance : 1.0);
    bool smooth = geometryQuality >= 3;
    if (smooth) {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    glLineWidth(3.0f);
    // The marker is drawn at line width 3, before the axes set the width back to 1.
    if (positionerHandle)
        drawHandleMarker(*positionerHandle);
    if (renderSettings.drawAxes) {
        glLineWidth(1.0f);
        drawAxes(length, 1.0f);
    }
    if (smooth) {
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

int SceneRenderer::PickParticle(int frame, const CameraView& camera, int x, int y, int width, int height, int markValue)
{
    // The pick takes the data lock itself and has released it on return, so the lock is taken
    // again below for the edit.
    int index = selection_.pick(system_, frame, camera.matrices, x, y, width, height);
    // A run that grows while it loads may move the records.
    std::lock_guard<DataLock> hold(system_.dataLock());
    // The count may have changed between the two locks, so the index is checked again before it is
    // used.
    if (index < 0 || index >= system_.particleCount())
        return -1;
    ParticleRecord& record = system_.record(index);
    record.setMarkState(pickedMarkState(record.markState, markValue));
    // The mark changes how the particle is shown, so the cached frame no longer holds.
    frameCacheValid = false;
    return index;
}
