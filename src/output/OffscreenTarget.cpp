#include "output/OffscreenTarget.h"

#include <GL/glew.h>

#include <algorithm>

namespace {

bool withinLimits(int width, int height, int samples, std::string& error)
{
    GLint largest = 0;
    GLint mostSamples = 0;
    GLint viewport[2] = {};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    glGetIntegerv(GL_MAX_SAMPLES, &mostSamples);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0) {
        error = "Image size " + size + " is empty";
        return false;
    }
    const int side = std::min({largest, viewport[0], viewport[1]});
    if (width > side || height > side) {
        error = "Image size " + size + " is over the driver's limit of " + std::to_string(side) + " pixels a side";
        return false;
    }
    if (samples < 0 || samples > mostSamples) {
        error = std::to_string(samples) + " samples per pixel asked for, at most " +
                std::to_string(mostSamples) + " offered";
        return false;
    }
    return true;
}

void storage(unsigned renderbuffer, int samples, GLenum format, int width, int height)
{
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
}

// Binds the frame buffer with the attachments; false when GL cannot use it.
bool attach(unsigned framebuffer, unsigned colour, unsigned depth)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    if (depth != 0)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Earlier errors belong to someone else's drawing; bounded in case there
// is no context to clear them.
void clearErrors()
{
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}

OffscreenTarget::~OffscreenTarget()
{
    release();
}

bool OffscreenTarget::create(int width, int height, int samples, std::string& error)
{
    release();
    if (!withinLimits(width, height, samples, error))
        return false;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead_);
    glGetIntegerv(GL_VIEWPORT, previousViewport_);
    saved_ = true;
    width_ = width;
    height_ = height;
    samples_ = samples;
    if (makeBuffers(error))
        return true;
    release();
    return false;
}

bool OffscreenTarget::makeBuffers(std::string& error)
{
    clearErrors();
    glGenRenderbuffers(3, renderbuffers_);
    storage(renderbuffers_[0], samples_, GL_RGBA8, width_, height_);
    storage(renderbuffers_[1], samples_, GL_DEPTH_COMPONENT24, width_, height_);
    glGenFramebuffers(1, &drawFramebuffer_);
    bool ok = attach(drawFramebuffer_, renderbuffers_[0], renderbuffers_[1]);
    readFramebuffer_ = drawFramebuffer_;
    if (samples_ > 0) {
        storage(renderbuffers_[2], 0, GL_RGBA8, width_, height_);
        glGenFramebuffers(1, &readFramebuffer_);
        ok = attach(readFramebuffer_, renderbuffers_[2], 0) && ok;
    }
    // A size within the limits can still be more memory than there is.
    if (glGetError() == GL_NO_ERROR && ok)
        return true;
    error = "Cannot make a " + std::to_string(width_) + "x" + std::to_string(height_) + " frame buffer with " +
            std::to_string(samples_) + " samples";
    return false;
}

void OffscreenTarget::bind()
{
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    glViewport(0, 0, width_, height_);
}

void OffscreenTarget::resolve()
{
    if (readFramebuffer_ != drawFramebuffer_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFramebuffer_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer_);
}

void OffscreenTarget::release()
{
    if (!saved_)
        return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead_));
    glViewport(previousViewport_[0], previousViewport_[1], previousViewport_[2], previousViewport_[3]);
    if (readFramebuffer_ != drawFramebuffer_)
        glDeleteFramebuffers(1, &readFramebuffer_);
    glDeleteFramebuffers(1, &drawFramebuffer_);
    glDeleteRenderbuffers(3, renderbuffers_);
    drawFramebuffer_ = readFramebuffer_ = 0;
    renderbuffers_[0] = renderbuffers_[1] = renderbuffers_[2] = 0;
    saved_ = false;
}
