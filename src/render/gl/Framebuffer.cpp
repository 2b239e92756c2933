/*
 * Makes an offscreen frame buffer out of renderbuffers and, when samples are asked for, a second
 * single-sample one to hold the finished picture. create() empties the object first and then
 * either fills it whole or empties it again, so callers meet no half-made state. Drawing goes to
 * the first frame buffer; resolve() then copies its colour to the second, which readName()
 * reports. reset() needs the context the buffers were made in, while forget() makes no GL calls.
 */
#include <GL/glew.h>

#include "render/gl/Framebuffer.h"

namespace {

Renderbuffer storage(int samples, GLenum format, int width, int height)
{
    Renderbuffer buffer = makeRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, buffer.get());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    return buffer;
}

// Binds the frame buffer with the attachments; false when GL cannot use it.
bool attach(const FramebufferName& framebuffer, const Renderbuffer& colour, const Renderbuffer* depth)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour.get());
    if (depth)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->get());
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Earlier errors belong to someone else's drawing; bounded in case there
// is no context to clear them.
void clearErrors()
{
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {}
}

}  // namespace

bool Framebuffer::create(int width, int height, int samples)
{
    reset();
    clearErrors();
    width_ = width;
    height_ = height;
    colour_ = storage(samples, GL_RGBA8, width, height);
    depth_ = storage(samples, GL_DEPTH_COMPONENT24, width, height);
    drawFramebuffer_ = makeFramebufferName();
    // Completeness is kept in a flag instead of returning at once, so that one failure path below
    // releases whatever was made.
    bool whole = attach(drawFramebuffer_, colour_, &depth_);
    if (samples > 0) {
        resolvedColour_ = storage(0, GL_RGBA8, width, height);
        resolveFramebuffer_ = makeFramebufferName();
        whole = attach(resolveFramebuffer_, resolvedColour_, nullptr) && whole;
        // attach() left the resolve frame buffer bound; callers expect the drawn one.
        glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_.get());
    }
    // A complete status alone is not enough: storage that ran out of memory is reported through
    // glGetError, and clearErrors() above makes sure the error is from these calls.
    if (glGetError() == GL_NO_ERROR && whole)
        return true;
    reset();
    return false;
}

void Framebuffer::reset()
{
    resolveFramebuffer_.reset();
    resolvedColour_.reset();
    drawFramebuffer_.reset();
    depth_.reset();
    colour_.reset();
    width_ = height_ = 0;
}

void Framebuffer::forget()
{
    for (Renderbuffer* buffer : {&colour_, &depth_, &resolvedColour_})
        buffer->release();
    drawFramebuffer_.release();
    resolveFramebuffer_.release();
    width_ = height_ = 0;
}

unsigned Framebuffer::readName() const
{
    return resolveFramebuffer_ ? resolveFramebuffer_.get() : drawFramebuffer_.get();
}

void Framebuffer::resolve() const
{
    if (!resolveFramebuffer_)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_.get());
    // The depth is not copied, as the resolve frame buffer has no depth attachment. GL wants both
    // rectangles the same size when samples are resolved, which holds because create() gave both
    // buffers one width and height.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}
