#include <GL/glew.h>

#include "render/gl/GLObjects.h"

void deleteTexture(unsigned name)
{
    glDeleteTextures(1, &name);
}

void deleteBuffer(unsigned name)
{
    glDeleteBuffers(1, &name);
}

void deleteQuery(unsigned name)
{
    glDeleteQueries(1, &name);
}

void deleteRenderbuffer(unsigned name)
{
    glDeleteRenderbuffers(1, &name);
}

void deleteFramebuffer(unsigned name)
{
    glDeleteFramebuffers(1, &name);
}

Texture makeTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    return Texture(name);
}

Buffer makeBuffer()
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    return Buffer(name);
}

Query makeQuery()
{
    GLuint name = 0;
    glGenQueries(1, &name);
    return Query(name);
}

Renderbuffer makeRenderbuffer()
{
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    return Renderbuffer(name);
}

FramebufferName makeFramebufferName()
{
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return FramebufferName(name);
}

ListRange ListRange::make(int count)
{
    GLuint first = count > 0 ? glGenLists(count) : 0;
    return first != 0 ? ListRange(first, count) : ListRange();
}

ListRange::ListRange(ListRange&& other) noexcept
    : first_(std::exchange(other.first_, 0)), count_(std::exchange(other.count_, 0))
{
}

ListRange& ListRange::operator=(ListRange&& other) noexcept
{
    if (this != &other) {
        reset();
        first_ = std::exchange(other.first_, 0);
        count_ = std::exchange(other.count_, 0);
    }
    return *this;
}

unsigned ListRange::release()
{
    count_ = 0;
    return std::exchange(first_, 0);
}

void ListRange::reset()
{
    if (first_ != 0)
        glDeleteLists(first_, count_);
    first_ = 0;
    count_ = 0;
}
