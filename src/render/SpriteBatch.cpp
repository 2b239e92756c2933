/*
 * Draws a frame's points through OpenGL, either as fixed-function points or as point sprites
 * shaded by a sphere program. upload keeps a pointer to the caller's points and resets the index
 * order, sortByDepth rearranges only those indices, and both draw methods end in drawArrays, which
 * reads points and indices from buffer objects or from client memory. upload has to come first:
 * without points nothing is sorted or drawn.
 */
#include <GL/glew.h>

#include "render/SpriteBatch.h"

#include "render/gl/GLCapabilities.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>

namespace {

constexpr GLsizei kStride = sizeof(SpritePoint);

// The program must already be in use, since glUniform1f writes to the current one; a uniform it
// lacks has location -1, which GL ignores. At 8 samples an 800 x 600 viewport is passed as 1600 x
// 1200, at other counts as it is.
void setViewportUniforms(unsigned program, int samples)
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float scale = samples == 8 ? 2.0f : 1.0f;
    const float w = scale * static_cast<float>(viewport[2]), h = scale * static_cast<float>(viewport[3]);
    glUniform1f(glGetUniformLocation(program, "viewport_mapping"), h);
    glUniform1f(glGetUniformLocation(program, "viewport_mapping_h"), h);
    glUniform1f(glGetUniformLocation(program, "viewport_mapping_w"), w);
}

}  // namespace

bool SpriteBatch::loadShaders(const SphereShaderFiles& files, std::string& error)
{
    velocityInput_ = files.velocityInput;
    return loadSphereShaders(program_, files, error);
}

void SpriteBatch::upload(const std::vector<SpritePoint>& points, const GLCapabilities& capabilities)
{
    source_ = &points;
    sorted_ = false;
    // Starts as 0, 1, 2, ... so that an unsorted draw follows the order of the points. It is
    // filled even without buffer objects, where drawArrays reads it directly.
    order_.resize(points.size());
    std::iota(order_.begin(), order_.end(), 0u);
    if (!capabilities.bufferObjects || points.empty())
        return;
    if (!vertices_) {
        vertices_ = makeBuffer();
        indices_ = makeBuffer();
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertices_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(SpritePoint)), points.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    uploadOrder(GL_DYNAMIC_DRAW);
}

void SpriteBatch::uploadOrder(unsigned usage) const
{
    if (!indices_)
        return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(order_.size() * sizeof(unsigned)), order_.data(),
                 usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void SpriteBatch::sortByDepth(const Vec3& eye, const Vec3& d)
{
    if (!source_ || source_->empty())
        return;
    // Redrawing the same points from the same place keeps their order.
    if (sorted_ && sortedEye_ == eye && sortedDirection_ == d)
        return;
    sorted_ = true;
    sortedEye_ = eye;
    sortedDirection_ = d;
    // Each key is the dot product of d with the point's offset from the eye. With the eye at the
    // origin and d = (0,0,-1), points at z = -2 and z = -5 get keys 2 and 5, so the order becomes
    // 1, 0.
    std::vector<float> keys(source_->size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Vec3& p = (*source_)[i].position;
        keys[i] = (p.x - eye.x) * d.x + (p.y - eye.y) * d.y + (p.z - eye.z) * d.z;
    }
    std::sort(order_.begin(), order_.end(), [&keys](unsigned a, unsigned b) { return keys[a] > keys[b]; });
    // The vertex buffer stays as uploaded; only the indices are sent again.
    uploadOrder(GL_STREAM_DRAW);
}

void SpriteBatch::drawPoints() const
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    drawArrays(-1, false);
}

void SpriteBatch::drawSpheres(int samples) const
{
    if (!program_) {
        drawArrays(-1, false);
        return;
    }
    glDisable(GL_POINT_SMOOTH);
    glEnable(GL_POINT_SPRITE);
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glUseProgram(program_.name());
    setViewportUniforms(program_.name(), samples);
    // The location is -1 when the program has no active psize attribute, and the radii are then
    // left out.
    drawArrays(glGetAttribLocation(program_.name(), "psize"), velocityInput_);
    glUseProgram(0);
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_FALSE);
    glDisable(GL_POINT_SPRITE);
}

// One draw of every point in the current order, from the buffers when they
// hold them, else from the points themselves.
void SpriteBatch::drawArrays(int psize, bool velocity) const
{
    if (!source_ || source_->empty())
        return;
    // With a buffer bound, GL takes the pointer arguments as byte offsets, so base is 0; otherwise
    // they are real addresses in the caller's points.
    const bool buffered = static_cast<bool>(vertices_);
    const std::uintptr_t base = buffered ? 0 : reinterpret_cast<std::uintptr_t>(source_->data());
    auto field = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    // Binding needs buffer objects, which a driver may lack.
    if (buffered) {
        glBindBuffer(GL_ARRAY_BUFFER, vertices_.get());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.get());
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, kStride, field(offsetof(SpritePoint, position)));
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, kStride, field(offsetof(SpritePoint, color)));
    if (psize >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(psize));
        glVertexAttribPointer(static_cast<GLuint>(psize), 1, GL_FLOAT, GL_FALSE, kStride,
                              field(offsetof(SpritePoint, radius)));
    }
    // Velocity travels as the texture coordinates of unit 0.
    if (velocity) {
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(3, GL_FLOAT, kStride, field(offsetof(SpritePoint, velocity)));
    }
    glDrawElements(GL_POINTS, static_cast<GLsizei>(order_.size()), GL_UNSIGNED_INT, buffered ? nullptr : order_.data());
    if (velocity)
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (psize >= 0)
        glDisableVertexAttribArray(static_cast<GLuint>(psize));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // A buffer left bound would make later client-array pointers be read as offsets.
    if (buffered) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}
