/*
 * Gathers spheres as point vertices on the CPU and draws the batch in one call through a program
 * that covers each point with a sphere. The order is ready, begin, add, draw: until ready has read
 * the point size limit it is 0 and add refuses every sphere, and draw uses the program without
 * checking it. begin sets the view that add tests against and empties the batch. A sphere that add
 * refuses is left to the caller, and draw empties the batch again.
 */
#include <GL/glew.h>

#include "render/SelectionSprites.h"

#include "render/SphereShaders.h"
#include "render/gl/GLCapabilities.h"

#include <cmath>
#include <cstddef>
#include <iostream>

bool SelectionSprites::ready(const GLCapabilities& capabilities)
{
    // Set before the attempt, so a failed load is neither retried nor reported again on later
    // calls.
    if (!tried_) {
        tried_ = true;
        std::string error;
        if (capabilities.glsl && !loadSphereShaders(program_, {"PerspFixed.vert", "SphereId.frag", false}, error))
            std::cerr << "granulux: " << error << "; picking draws spheres as geometry\n";
        GLfloat range[2] = {0, 0};
        glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
        maxPointSize_ = range[1];
    }
    return static_cast<bool>(program_);
}

void SelectionSprites::begin(const GLMatrix& projection, const GLMatrix& modelView, int width, int height)
{
    projection_ = projection;
    modelView_ = modelView;
    toClip_ = multiply(projection, modelView);
    width_ = width;
    height_ = height;
    points_.clear();
}

bool SelectionSprites::add(const Vec3& centre, float radius, std::uint32_t idColour)
{
    // Written as a negation so that a NaN radius is refused along with zero and negative ones.
    if (!(radius > 0))
        return false;
    const GLMatrix& m = modelView_;
    const double z = m[2] * centre.x + m[6] * centre.y + m[10] * centre.z + m[14];
    // The length of the first column stands for the scale in all directions, so the model view
    // must scale uniformly.
    const double scale = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const double r = radius * scale;
    const bool perspective = projection_[11] != 0;
    // Its width on the screen over its nearest distance, as a bound.
    double across = r;
    if (perspective) {
        if (-z - r <= 1e-9 * r)
            return false;  // reaches the eye: the geometry is clipped right
        across = r / (-z - r);
    }
    // Radius 1 at z = -5 gives across = 1 / (5 - 1) = 0.25; with a projection factor of 1 and 800
    // pixels that makes 400, so the limit must exceed 404.
    const double pixels =
        2 * across * std::max(std::fabs(projection_[0]) * width_, std::fabs(projection_[5]) * height_);
    if (!(pixels + 4 < maxPointSize_))
        return false;
    // A point whose centre is outside the view is not drawn at all, however
    // much of it would reach in.
    const GLMatrix& p = toClip_;
    double c[4];
    for (int row = 0; row < 4; ++row)
        c[row] = p[row] * centre.x + p[4 + row] * centre.y + p[8 + row] * centre.z + p[12 + row];
    if (!(c[3] > 0 && std::fabs(c[0]) < c[3] && std::fabs(c[1]) < c[3] && std::fabs(c[2]) < c[3]))
        return false;
    points_.push_back({centre, idColour, radius});
    return true;
}

void SelectionSprites::draw()
{
    if (points_.empty())
        return;
    const GLuint program = program_.name();
    glUseProgram(program);
    glUniform1f(glGetUniformLocation(program, "viewport_mapping_w"), static_cast<float>(width_));
    glUniform1f(glGetUniformLocation(program, "viewport_mapping_h"), static_cast<float>(height_));
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    // With a buffer bound, the pointers below would be read as offsets into it instead of
    // addresses in points_.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const GLint psize = glGetAttribLocation(program, "psize");
    const auto stride = static_cast<GLsizei>(sizeof(Point));
    const char* base = reinterpret_cast<const char*>(points_.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, base + offsetof(Point, position));
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(Point, colour));
    // The location is -1 when the linked program has no active psize attribute.
    if (psize >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(psize));
        glVertexAttribPointer(static_cast<GLuint>(psize), 1, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(Point, radius));
    }
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points_.size()));
    if (psize >= 0)
        glDisableVertexAttribArray(static_cast<GLuint>(psize));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glUseProgram(0);
    points_.clear();
}
