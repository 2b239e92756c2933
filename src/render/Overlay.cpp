/*
 * Draws the flat layer of text, arrows, labels and region rectangle over the scene, sized by the
 * current viewport. drawOverlay first switches off depth testing, texturing and lighting, and
 * draws the region last, so that it tints what lies below it. Only the depth test is switched on
 * again at the end, so later drawing must set up lighting and textures itself. The list of marked
 * particles belongs to the caller and is shortened here as particles lose their mark.
 */
#include <GL/glew.h>

#include "render/Overlay.h"

#include "data/ParticleSystem.h"
#include "render/GLFont.h"
#include "render/GLWindow.h"
#include "render/PixelBox.h"
#include "render/RenderSettings.h"
#include "render/TextLines.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Each format takes an int and then a double, in the order drawOverlay passes them.
const char* frameInfoFormat(FrameTimeUnit unit)
{
    switch (unit) {
    case FrameTimeUnit::Timestep: return "Frame %i, step %.0f";
    case FrameTimeUnit::Second: return "Frame %i, T=%g s";
    default: return "Frame %i, T=%g";
    }
}

void drawSpin(const GLFont& font, int spinRate, int w, int h)
{
    // The arrow count shows the speed up to five: a rate of -8 gives five left arrows, drawn
    // leftwards from the middle of the picture.
    int n = std::min(std::abs(spinRate), 5);
    std::string arrows(static_cast<std::size_t>(n), spinRate < 0 ? '<' : '>');
    inPixelBox(w, h, [&] { font.draw(arrows, w / 2.0, 25, 0, spinRate < 0 ? GLFont::kRight : 0); });
}

void labelMarked(TextLines& labels, ParticleSystem& system, std::vector<int>& marked, int frame)
{
    labels.clear();
    if (marked.empty())
        return;
    // A dump's loader may grow the run, and so move its records, meanwhile.
    std::lock_guard<DataLock> hold(system.dataLock());
    for (auto it = marked.begin(); it != marked.end();) {
        int i = *it;
        // A particle missing from this frame stays in the list, so its label comes back in a frame
        // that has it.
        if (i < 0 || i >= system.particleCount() || !system.present(i, frame)) {
            ++it;
            continue;
        }
        const ParticleRecord& r = system.record(i);
        if (r.markState == kUnmarked) {
            // erase returns the element after the removed one, so the iterator must not be
            // advanced again.
            it = marked.erase(it);
            continue;
        }
        Vec3 v = r.vector(frame, kVelocity), p = r.position(frame);
        const std::string id = std::to_string(system.particleId(i));
        // Dumps come from codes whose runs are, by convention, in SI units.
        const bool si = system.frameTimeUnit() != FrameTimeUnit::File;
        labels.addValue(id + " Vel", v.x, v.y, v.z, si ? "m/s" : "");
        labels.addValue(id + " Pos", p.x, p.y, p.z, si ? "m" : "");
        ++it;
    }
}

void drawRegion(const OverlayState& s, int w, int h)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    inPixelBox(w, h, [&] {
        const Vec3& c = renderSettings.markColor;
        glColor4f(c.x, c.y, c.z, 0.2f);
        glBegin(GL_QUADS);
        // The region counts y downwards and the pixel box upwards: in a window 600 high, row 100
        // becomes 500.
        glVertex2i(s.regionStartX, h - s.regionStartY);
        glVertex2i(s.regionEndX, h - s.regionStartY);
        glVertex2i(s.regionEndX, h - s.regionEndY);
        glVertex2i(s.regionStartX, h - s.regionEndY);
        glEnd();
    });
    glDisable(GL_BLEND);
}

}  // namespace

void drawOverlay(GLWindow& window, const GLFont& font, TextLines& labels, ParticleSystem& system, OverlayState& state)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    if (!state.showOverlay)
        return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    const Vec3& c = renderSettings.overlayTextColor;
    glColor3f(c.x, c.y, c.z);
    if (state.showFrameInfo) {
        char text[96];
        // Counted from 1, as the saved images are.
        std::snprintf(text, sizeof text, frameInfoFormat(system.frameTimeUnit()), state.frame + 1,
                      system.frameTime(state.frame));
        window.DrawText2D(text, 0.02, 0.03, 0);
    }
    if (state.showFps)
        window.DrawText2D(state.fpsText, 0.9, 0.03, 0);
    if (!state.status.empty())
        window.DrawText2D(state.status, 0.02, 0.09, 0);
    if (state.spinRate != 0)
        drawSpin(font, state.spinRate, w, h);
    // A null list means that no labels are wanted, and then the old ones are not drawn either.
    if (state.markedParticles) {
        labelMarked(labels, system, *state.markedParticles, state.frame);
        glDisable(GL_DEPTH_TEST);
        labels.draw();
    }
    if (state.regionDrag)
        drawRegion(state, w, h);
    glEnable(GL_DEPTH_TEST);
}
