/*
 * Keeps value labels as finished strings and draws them in pixel coordinates, so a label's text is
 * fixed when added and only its place follows the viewport.
 */
#include <GL/glew.h>

#include "render/TextLines.h"

#include "data/NumberText.h"
#include "render/GLFont.h"
#include "render/PixelBox.h"

#include <utility>

void TextLines::addValue(const std::string& name, double x, double y, double z, const std::string& unit)
{
    std::string text = name + ": (" + significant(x) + ", " + significant(y) + ", " + significant(z) + ")";
    if (!unit.empty())
        text += " " + unit;
    while (lines_.size() >= kMaxLines)
        lines_.pop_front();
    lines_.push_back(std::move(text));
}

void TextLines::draw() const
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    inPixelBox(w, h, [&] {
        for (std::size_t d = 0; d < lines_.size(); ++d)
            font_.draw(lines_[d], w - 5, h - 6 * kLineHeight + kLineHeight * static_cast<double>(d), 0,
                       GLFont::kRight + GLFont::kTop);
    });
}
