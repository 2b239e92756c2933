/*
 * Draws a colour legend and the time onto a picture of a given size. labelContent first gathers
 * the texts and the maximum from the run and the settings; PictureLabels::draw then lays them out
 * from the picture's size alone, so the same content suits pictures of different sizes. An empty
 * quantity is the sign between the two that colours show no measured value, and it suppresses the
 * bar. The font is kept between calls and made anew when its pixel size changes.
 */
#include <GL/glew.h>

#include "render/PictureLabels.h"

#include "analysis/Gradient.h"
#include "data/DataMaxima.h"
#include "data/NumberText.h"
#include "data/ParticleSystem.h"
#include "render/FrameBatches.h"
#include "render/PixelBox.h"
#include "render/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Text that stands out against the background: dark on light, else light.
Vec3 textColor()
{
    const Vec3& b = renderSettings.backgroundColor;
    // The weights follow the eye's sensitivity and add up to 1: a pure green background gives 0.59
    // and black text, a pure red one 0.3 and white text.
    return 0.3f * b.x + 0.59f * b.y + 0.11f * b.z > 0.5f ? Vec3{0, 0, 0} : Vec3{1, 1, 1};
}

// Dumps come from codes whose runs are, by convention, in SI units.
bool siUnits(const ParticleSystem& system)
{
    return system.frameTimeUnit() != FrameTimeUnit::File;
}

std::string timeText(const ParticleSystem& system, int frame)
{
    const double t = system.frameTime(frame);
    char text[64];
    switch (system.frameTimeUnit()) {
    case FrameTimeUnit::Timestep: std::snprintf(text, sizeof text, "step %.0f", t); break;
    case FrameTimeUnit::Second: std::snprintf(text, sizeof text, "t = %s s", significant(t).c_str()); break;
    default: std::snprintf(text, sizeof text, "t = %s", significant(t).c_str()); break;
    }
    return text;
}

}  // namespace

LabelContent labelContent(const ParticleSystem& system, int frame, bool legend, bool time)
{
    LabelContent c;
    c.legend = legend;
    // A frame outside the run drops the time, so frameTime is not asked for it.
    c.time = time && frame >= 0 && frame < system.frameCount();
    if (c.time)
        c.timeText = timeText(system, frame);
    // Units only where the run has them.
    const char* unit = "";
    switch (colorSourceOf(system)) {
    case ColorSource::Velocity:
        c.quantity = std::string("Speed");
        unit = "m/s";
        c.maximum = renderSettings.vectors.maxVelocity;
        break;
    case ColorSource::RotVelocity:
        c.quantity = std::string("Angular speed");
        unit = "rad/s";
        c.maximum = renderSettings.vectors.maxRVelocity;
        break;
    case ColorSource::Position:
        c.quantity = std::string("Distance from origin");
        unit = "m";
        c.maximum = dataMaxPosition.load();
        break;
    // Other colour sources leave the quantity empty, and draw then shows no bar.
    default: break;
    }
    if (siUnits(system))
        c.unit = std::string(unit);
    return c;
}

const GLFont& PictureLabels::fontFor(int pixels)
{
    // draw and drawBar both ask for the font in one picture, so it is made only when the size
    // differs from the last one.
    if (pixels != fontPixels_) {
        std::string error;
        font_ = GLFont();
        font_.create("Verdana", pixels, false, error);
        fontPixels_ = pixels;
    }
    return font_;
}

void PictureLabels::draw(const LabelContent& content, int w, int h)
{
    const bool bar = content.legend && !content.quantity.empty();
    if ((!bar && !content.time) || w <= 0 || h <= 0)
        return;
    // The text's height follows the picture: 24 pixels at 960 rows.
    const int unit = std::max(12, static_cast<int>(std::lround(std::min(w, h) / 40.0)));
    const GLFont& font = fontFor(unit);
    // Saves the switches and the current colour, but not the line width, which drawBar sets back
    // to 1 itself.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    const Vec3 ink = textColor();
    inPixelBox(w, h, [&] {
        if (bar)
            drawBar(content, w, h, unit);
        glColor3f(ink.x, ink.y, ink.z);
        if (content.time)
            font.draw(content.timeText, unit, h - unit, 0, GLFont::kTop);
    });
    glPopAttrib();
}

// At the right edge: the gradient from 0 at the foot to the maximum at the
// head, framed, the values beside it and the quantity above it.
void PictureLabels::drawBar(const LabelContent& content, int w, int h, int unit)
{
    Gradient& gradient = currentGradient();
    // The table must be ready before the lookups below.
    gradient.ensureTable();
    // In a picture of 1280 by 960 the unit is 24, so the bar spans x 1220 to 1244 and y 288 to
    // 672.
    const double right = w - 1.5 * unit, left = right - unit;
    const double bottom = h * 0.3, top = h * 0.7;
    constexpr int kSteps = 64;
    glBegin(GL_QUAD_STRIP);
    // The end is included: 64 steps need 65 pairs of vertices, so that t reaches exactly 0 and 1.
    for (int i = 0; i <= kSteps; ++i) {
        const double t = double(i) / kSteps;
        const Vec3 c = gradient.lookup(t);
        glColor3f(c.x, c.y, c.z);
        const double y = bottom + t * (top - bottom);
        glVertex2d(left, y);
        glVertex2d(right, y);
    }
    glEnd();
    const Vec3 ink = textColor();
    // Needed because the strip leaves the gradient's last colour current.
    glColor3f(ink.x, ink.y, ink.z);
    // The frame thickens with the text, 2 pixels at a unit of 24, and never gets thinner than 1.
    glLineWidth(std::max(1.0f, unit / 12.0f));
    glBegin(GL_LINE_LOOP);
    glVertex2d(left, bottom);
    glVertex2d(right, bottom);
    glVertex2d(right, top);
    glVertex2d(left, top);
    glEnd();
    glLineWidth(1);
    const GLFont& font = fontFor(unit);
    font.draw(significant(content.maximum), left - 0.5 * unit, top, 0, GLFont::kRight | GLFont::kMiddle);
    font.draw(significant(content.maximum / 2), left - 0.5 * unit, (top + bottom) / 2, 0,
              GLFont::kRight | GLFont::kMiddle);
    font.draw("0", left - 0.5 * unit, bottom, 0, GLFont::kRight | GLFont::kMiddle);
    std::string title = content.quantity;
    // Gives "Speed (m/s)", or just "Speed" for a run without SI units.
    if (!content.unit.empty())
        title.append(" (").append(content.unit).append(")");
    font.draw(title, right, top + unit, 0, GLFont::kRight);
}
