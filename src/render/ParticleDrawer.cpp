/*
 * Draws one frame in passes: opaque shapes, then translucent ones, then lines. drawParticles holds
 * the data lock throughout and sorts the particles into batches only when frameCacheValid is
 * false, the frame has changed or the particle count differs; other pictures reuse the batches and
 * their uploaded vertices. Opaque shapes go first so that the depth buffer can hide translucent
 * ones behind them. The passes share GL state, so each sets what it needs and puts back what the
 * next relies on.
 */
#include <GL/glew.h>

#include "render/ParticleDrawer.h"

#include "data/ParticleSystem.h"
#include "data/SurfaceMap.h"
#include "render/MarkerCrosses.h"
#include "render/RenderSettings.h"
#include "render/ShapeLibrary.h"
#include "render/SprayCone.h"
#include "render/VectorGlyphs.h"

#include <algorithm>
#include <iostream>
#include <mutex>
#include <sstream>

namespace {

void enable(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// The crosses' lists are made at one size; crossScale turns it into the run's.
void drawInstances(const std::vector<InstanceEntry>& entries, float alpha, float crossScale)
{
    for (const InstanceEntry& e : entries) {
        // A negative base marks an entry without a list.
        if (e.listBase < 0)
            continue;
        glPushMatrix();
        glTranslatef(e.position.x, e.position.y, e.position.z);
        glRotatef(e.rotation[0], e.rotation[1], e.rotation[2], e.rotation[3]);
        // Crosses take the run's scale in place of the entry's own. The test against zero matters
        // because markerCrossLists is 0 when there are no cross lists.
        if (e.listBase == markerCrossLists && markerCrossLists > 0)
            glScalef(crossScale, crossScale, crossScale);
        else if (e.scale != 1.0f)
            glScalef(e.scale, e.scale, e.scale);
        glColor4f(e.color.x, e.color.y, e.color.z, alpha);
        // A shape's lists are consecutive, one for each quality: base 10 at quality 2 calls list
        // 12.
        glCallList(static_cast<GLuint>(e.listBase + geometryQuality));
        glPopMatrix();
    }
}

float crossListScale(const ParticleSystem& system)
{
    // A spacing of 0.02 wants a half-length of 0.01, which is twice the lists' 0.005, so the scale
    // is 2.
    return markerCrossHalfLength(system.particleSpacing()) / kMarkerCrossHalfLength;
}

void drawStaticObject(const ParticleSystem& system)
{
    const ParticleRecord& s = system.staticObject();
    if (s.markState == kHidden || s.shapeLists < 0)
        return;
    // Without a pattern colour the object is drawn in whatever colour is current, unless its list
    // sets one.
    if (s.hasPatternColor)
        glColor3f(s.currentColor.x, s.currentColor.y, s.currentColor.z);
    glCallList(static_cast<GLuint>(s.shapeLists + geometryQuality));
}

// What failed and what the view does instead on one line, then GL's log,
// if there is one, indented under it.
std::string fallbackMessage(const std::string& error)
{
    // Without a line break this is npos, and substr then takes the whole text. An error "link
    // failed:" followed by log lines gives "link failed" as the headline, its colon dropped.
    const std::size_t end = error.find('\n');
    std::string first = error.substr(0, end);
    if (!first.empty() && first.back() == ':')
        first.pop_back();
    std::string message = "granulux: " + first + "; spheres are drawn as points\n";
    if (end == std::string::npos)
        return message;
    std::istringstream log(error.substr(end + 1));
    for (std::string line; std::getline(log, line);)
        if (!line.empty())
            message += "  " + line + "\n";
    return message;
}

}  // namespace

void ParticleDrawer::setUpMaterial(const ParticleSystem& system) const
{
    enable(GL_TEXTURE_2D, system.getOption(kUseTextures));
    if (!system.getOption(kUseLighting)) {
        glDisable(GL_LIGHTING);
        return;
    }
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    // From here on glColor calls set the ambient and diffuse material, which is how each
    // particle's colour reaches the lighting.
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    // Clears the front highlight first, since GL keeps material settings and one from an earlier
    // picture would otherwise remain when kSpecular is off.
    glMaterialfv(GL_FRONT, GL_SPECULAR, black);
    if (system.getOption(kSpecular)) {
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 40.0f);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    }
}

void ParticleDrawer::drawParticles(ParticleSystem& system, int frame, const Vec3& eye, const Vec3& viewDirection)
{
    // Taken before anything is read and held to the end, because the passes below keep reading
    // records while they draw.
    std::lock_guard<DataLock> hold(system.dataLock());
    updateCone(system);
    setUpMaterial(system);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    glDepthMask(GL_TRUE);
    // lastFrame_ starts at -2, so the first picture of frame 0 counts as a change.
    if (frame != lastFrame_) {
        frameCacheValid = false;
        lastFrame_ = frame;
    }
    if (frame < 0 || system.frameCount() <= 0)
        return;
    if (system.particleCount() != lastParticleCount_) {
        lastParticleCount_ = system.particleCount();
        frameCacheValid = false;
    }
    system.classifyParticles(frame);
    // Kept in a local for drawLines, which must know whether this picture rebuilt the batches.
    bool rebuilt = !frameCacheValid;
    if (rebuilt) {
        batches_.rebuild(system, frame, geometryQuality);
        vectorStore_.upload(batches_.vectors);
        pathStore_.upload(batches_.paths);
        uploadSprites(system);
    }
    if (system.getOption(kDrawParticles))
        drawOpaque(system);
    if (system.getOption(kTransparency) || renderSettings.drawCameraCone)
        drawTranslucent(system, eye, viewDirection);
    drawLines(system, frame, rebuilt);
    frameCacheValid = true;
}

void ParticleDrawer::drawOpaque(const ParticleSystem& system)
{
    drawStaticObject(system);
    // The static object may have left its own colour current.
    glColor4f(1, 1, 1, 1);
    drawSprites(opaqueSprites_, system);
    drawInstances(batches_.opaque, 1.0f, crossListScale(system));
    drawMarkerCrosses(batches_.crosses);
    drawMapped(system);
}

// One shared sphere per particle, its surface coloured through the band
// texture by the particle's map values and tinted by its colour. Each
// particle's band coordinates are worked out as it is drawn, so that fine
// maps of many particles never need memory for all of them at once. Client
// arrays: every driver has them.
void ParticleDrawer::drawMapped(const ParticleSystem& system)
{
    if (batches_.mapped.empty())
        return;
    // The grids have the size of the resolution now, which a new map job
    // may have changed since the batches were sorted.
    const int resolution = surfaceMapResolution.load();
    if (mapMesh_.resolution != resolution)
        mapMesh_ = buildSurfaceMapMesh(resolution);
    // One coordinate for each vertex of the sphere, overwritten for each particle in turn.
    std::vector<float> coordinates(surfaceMapVertexCount(mapMesh_.resolution));
    const float maximum = surfaceMapMaximum.load();
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mapMesh_.positions.data());
    // The positions serve as normals too: on a sphere about the origin, the direction to a point
    // is also its normal.
    glNormalPointer(GL_FLOAT, 0, mapMesh_.positions.data());
    const GLsizei count = static_cast<GLsizei>(mapMesh_.strip.size());
    for (const InstanceEntry& e : batches_.mapped) {
        // drawParticles has already set lastFrame_ to the frame being drawn. A record that gives
        // no map here is skipped.
        const float* map = surfaceMapOf(system.record(e.index), lastFrame_, mapMesh_.resolution);
        if (!map)
            continue;
        glPushMatrix();
        glTranslatef(e.position.x, e.position.y, e.position.z);
        glRotatef(e.rotation[0], e.rotation[1], e.rotation[2], e.rotation[3]);
        glScalef(e.scale, e.scale, e.scale);
        glColor4f(e.color.x, e.color.y, e.color.z, 1.0f);
        // Must come before the draw call, since GL reads client arrays only when glDrawElements
        // runs.
        surfaceMapCoordinates(map, mapMesh_.resolution, maximum, renderSettings.surfaceMapScale, coordinates.data());
        glTexCoordPointer(1, GL_FLOAT, 0, coordinates.data());
        glDrawElements(GL_TRIANGLE_STRIP, count, GL_UNSIGNED_INT, mapMesh_.strip.data());
        glPopMatrix();
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Mapped spheres need texturing whatever the option says, so the option's choice is put back
    // for the passes that follow.
    enable(GL_TEXTURE_2D, system.getOption(kUseTextures));
}

void ParticleDrawer::drawTranslucent(const ParticleSystem& system, const Vec3& eye, const Vec3& viewDirection)
{
    glEnable(GL_CULL_FACE);
    // Translucent shapes are still tested against the opaque ones but write no depth, so they do
    // not cut each other out.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    enable(GL_TEXTURE_2D, system.getOption(kUseTextures));
    if (system.getOption(kZSorted)) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Blending by alpha depends on the order, so both kinds of particle are sorted, each among
        // its own. The additive blending of the other branch gives the same sum in any order and
        // needs no sort.
        sortByDepth(batches_.transparent, eye, viewDirection);
        transparentSprites_.sortByDepth(eye, viewDirection);
    } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    drawInstances(batches_.transparent, static_cast<float>(system.transparencyAlpha), crossListScale(system));
    drawSprites(transparentSprites_, system);
    if (renderSettings.drawCameraCone && coneList_) {
        // No texture coordinates: textured, it would take whatever texel the
        // last shape left current.
        glDisable(GL_TEXTURE_2D);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Twice as opaque as the particles: an alpha of 0.2 gives the cone 0.4.
        glColor4f(1, 0, 0, static_cast<float>(2 * system.transparencyAlpha));
        // With front faces culled the far side is drawn first, then the near side over it, so the
        // cone blends back to front without sorting its triangles.
        glCullFace(GL_FRONT);
        glCallList(coneList_.first());
        glCullFace(GL_BACK);
        glCallList(coneList_.first());
    }
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}

void ParticleDrawer::uploadSprites(const ParticleSystem& system)
{
    if (batches_.opaqueSprites.empty() && batches_.transparentSprites.empty())
        return;
    // Asked of GL once and kept, as the answer holds for the context.
    if (!capabilities_)
        capabilities_ = GLCapabilities::query();
    opaqueSprites_.upload(batches_.opaqueSprites, *capabilities_);
    transparentSprites_.upload(batches_.transparentSprites, *capabilities_);
    // Plain points need no program, so none is built until spheres are wanted.
    if (!system.getOption(kUsePoints))
        loadSpherePrograms();
}

// Builds the chosen pair into both batches when it changed; a pair that
// fails says why once, and its spheres are drawn as plain points.
void ParticleDrawer::loadSpherePrograms()
{
    const SphereShaderFiles& files = renderSettings.sphereShader;
    const std::string pair = std::string(files.vertex) + " " + files.fragment;
    if (pair == shaderPair_)
        return;
    // Recorded before building, so that a failing pair is neither rebuilt nor reported at each
    // upload.
    shaderPair_ = pair;
    std::string error;
    if (!capabilities_->glsl)
        error = "this OpenGL has no shading language";
    else if (!capabilities_->pointSprites)
        error = "this OpenGL has no point sprites";
    else if (opaqueSprites_.loadShaders(files, error))
        transparentSprites_.loadShaders(files, error);
    if (!error.empty())
        std::cerr << fallbackMessage(error);
}

void ParticleDrawer::drawSprites(const SpriteBatch& batch, const ParticleSystem& system) const
{
    // Points win over both shader options; with none of the three set, no sprites are drawn.
    if (system.getOption(kUsePoints))
        batch.drawPoints();
    else if (system.getOption(kSphereShader) || system.getOption(kSecondShader))
        batch.drawSpheres(renderSettings.multisampleSamples);
    glColor4f(1, 1, 1, 1);
}

void ParticleDrawer::drawLines(const ParticleSystem& system, int frame, bool rebuilt)
{
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // Smoothing starts at quality 3. It needs blending, because GL delivers a smoothed line's edge
    // coverage as alpha, and it writes no depth, so that faint edges do not hide lines drawn
    // later.
    bool smooth = geometryQuality > 2;
    if (smooth) {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    glLineWidth(renderSettings.lineWidth);
    pathStore_.drawLines();
    vectorStore_.drawLines();
    const VectorField& field = system.vectorField;
    if (frame < field.frameCount()) {
        // The field has its own frame number because its vertices are filled only here, and a
        // frame beyond the field's last leaves them untouched.
        if (rebuilt || frame != fieldFrame_) {
            const VectorField::Frame& f = field.frame(frame);
            field_.clear();
            // Room for six vertices for each arrow: 100 arrows reserve 600.
            field_.setCapacity(6 * f.positions.size());
            for (std::size_t k = 0; k < f.positions.size(); ++k)
                addVectorGlyph(field_, kGlyphField, f.positions[k], f.vectors[k]);
            fieldStore_.upload(field_);
            fieldFrame_ = frame;
        }
        // Field arrows stay one pixel wide whatever the line width setting.
        glLineWidth(1.0f);
        fieldStore_.drawLines();
    }
    if (smooth) {
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

// The cone's list is compiled again whenever its apex, target, angle, drum
// or quality changed.
void ParticleDrawer::updateCone(const ParticleSystem& system)
{
    const RenderSettings& r = renderSettings;
    float key[8] = {r.conePosition.x,
                    r.conePosition.y,
                    r.conePosition.z,
                    r.coneTarget.x,
                    r.coneTarget.y,
                    r.coneTarget.z,
                    static_cast<float>(system.coneAngle),
                    r.coneDrumRadius + 1000.0f * static_cast<float>(geometryQuality)};
    // Without a list the cone is compiled whatever the key holds, so the zeroed key of a new
    // drawer cannot pass for a match.
    if (coneList_ && std::equal(key, key + 8, coneKey_))
        return;
    std::copy(key, key + 8, coneKey_);
    if (!coneList_)
        coneList_ = ListRange::make(1);
    glNewList(coneList_.first(), GL_COMPILE);
    glBegin(GL_TRIANGLE_FAN);
    for (const ConeVertex& v :
         sprayConeFan(r.conePosition, r.coneTarget, system.coneAngle, r.coneDrumRadius, geometryQuality)) {
        glNormal3f(v.normal.x, v.normal.y, v.normal.z);
        glVertex3f(v.position.x, v.position.y, v.position.z);
    }
    glEnd();
    glEndList();
}
