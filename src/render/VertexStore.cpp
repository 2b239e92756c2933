/*
 * Holds one set of line vertices and draws it as coloured segments, from a buffer object or
 * straight from the caller's memory. In the second case only a pointer is kept, so the
 * LineVertices given to upload() must outlive the draws and not shrink in between.
 */
#include <GL/glew.h>

#include "render/VertexStore.h"

#include <cstddef>

void VertexStore::upload(const LineVertices& lines)
{
    // Clearing the lowest bit makes the count even: 7 vertices become 6.
    count_ = lines.size() & ~std::size_t(1);
    source_ = &lines;
    if (!GLEW_VERSION_1_5)
        return;
    if (!buffer_)
        buffer_ = makeBuffer();
    glBindBuffer(GL_ARRAY_BUFFER, buffer_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(LineVertex)), lines.vertices().data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VertexStore::drawLines() const
{
    if (count_ < 2)
        return;
    const char* base = nullptr;
    if (buffer_) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer_.get());
    } else {
        base = reinterpret_cast<const char*>(source_->vertices().data());
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // With a buffer bound, base is null and these pointers are byte offsets into it.
    glVertexPointer(3, GL_FLOAT, sizeof(LineVertex), base + offsetof(LineVertex, position));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(LineVertex), base + offsetof(LineVertex, rgba));
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(count_));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (buffer_)
        glBindBuffer(GL_ARRAY_BUFFER, 0);
}
