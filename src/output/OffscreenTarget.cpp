/*
 * Checks a requested picture against the context's limits, saves the bindings and viewport, and
 * builds the frame buffer. A successful create() has to come before bind(), the drawing and
 * resolve(), in that order. release() undoes it at destruction, after a failed build and before a
 * repeated create(); saved_ tells it whether there is anything to restore.
 */
#include "output/OffscreenTarget.h"

#include <GL/glew.h>

#include "render/gl/GLCapabilities.h"

#include <algorithm>

namespace {

bool withinLimits(const GLCapabilities& limits, int width, int height, int samples, std::string& error)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0) {
        error = "Image size " + size + " is empty";
        return false;
    }
    // The picture needs both a renderbuffer and a viewport of its size, so the smallest limit
    // counts: 16384, 32768 and 8192 allow 8192 a side.
    const int side = std::min({limits.maxRenderbufferSize, limits.maxViewportWidth, limits.maxViewportHeight});
    if (width > side || height > side) {
        error = "Image size " + size + " is over the driver's limit of " + std::to_string(side) + " pixels a side";
        return false;
    }
    if (samples < 0 || samples > limits.maxSamples) {
        error = std::to_string(samples) + " samples per pixel asked for, at most " + std::to_string(limits.maxSamples) +
            " offered";
        return false;
    }
    return true;
}

}  // namespace

OffscreenTarget::~OffscreenTarget()
{
    release();
}

bool OffscreenTarget::create(const GLCapabilities& limits, int width, int height, int samples, std::string& error)
{
    // A repeated create() first restores the earlier state, so that the values saved below are the
    // caller's and not this target's own.
    release();
    if (!withinLimits(limits, width, height, samples, error))
        return false;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead_);
    glGetIntegerv(GL_VIEWPORT, previousViewport_);
    // Set before the buffers are made, so that release() also restores the state when that fails.
    saved_ = true;
    if (framebuffer_.create(width, height, samples))
        return true;
    error = "Cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " frame buffer with " +
        std::to_string(samples) + " samples";
    release();
    return false;
}

void OffscreenTarget::bind()
{
    // GL_FRAMEBUFFER sets the draw and the read binding together, which is why both were saved.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.drawName());
    glViewport(0, 0, framebuffer_.width(), framebuffer_.height());
}

void OffscreenTarget::resolve()
{
    framebuffer_.resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.readName());
}

void OffscreenTarget::release()
{
    if (!saved_)
        return;
    // The old bindings return first, so that reset() does not delete a frame buffer that is still
    // bound.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead_));
    glViewport(previousViewport_[0], previousViewport_[1], previousViewport_[2], previousViewport_[3]);
    framebuffer_.reset();
    saved_ = false;
}
