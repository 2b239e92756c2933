/*
 * Makes and deletes GL names for the owning types of the header. The delete functions are the
 * template arguments of GLName, and the make functions wrap a freshly generated name in its owner
 * at once. ListRange does the same for a run of display lists, which GL deletes by first name and
 * count.
 */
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

namespace {

// One name from a glGen* entry point, owned.
template <class Owner, class Generate>
Owner generateOne(Generate generate)
{
    // Stays 0 if the call yields no name, and the owner is then empty.
    GLuint name = 0;
    generate(1, &name);
    return Owner(name);
}

}  // namespace

Texture makeTexture()
{
    return generateOne<Texture>(glGenTextures);
}

Buffer makeBuffer()
{
    // GLEW loads this entry point at run time, so it must be initialised before the call.
    return generateOne<Buffer>(glGenBuffers);
}

Query makeQuery()
{
    return generateOne<Query>(glGenQueries);
}

Renderbuffer makeRenderbuffer()
{
    return generateOne<Renderbuffer>(glGenRenderbuffers);
}

FramebufferName makeFramebufferName()
{
    return generateOne<FramebufferName>(glGenFramebuffers);
}

ListRange ListRange::make(int count)
{
    // A count of 0 or less skips the call, as a negative one would leave a GL error behind.
    GLuint first = count > 0 ? glGenLists(count) : 0;
    return first != 0 ? ListRange(first, count) : ListRange();
}

ListRange::ListRange(ListRange&& other) noexcept
    : first_(std::exchange(other.first_, 0)), count_(std::exchange(other.count_, 0))
{
}

ListRange& ListRange::operator=(ListRange&& other) noexcept
{
    // Without this test, moving a range onto itself would delete its own lists.
    if (this != &other) {
        reset();
        first_ = std::exchange(other.first_, 0);
        count_ = std::exchange(other.count_, 0);
    }
    return *this;
}

// The count is lost here: a caller that means to delete the lists must read count() first.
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
