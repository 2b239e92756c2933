#pragma once

#include "render/gl/GLObjects.h"

// A colour (RGBA8) and depth (24 bit) frame buffer of one size,
// multisampled when asked, with the single-sample frame buffer its samples
// resolve into. Without samples both are the same frame buffer.
class Framebuffer {
public:
    // Makes the buffers in the current context, replacing any held, and
    // leaves the drawn frame buffer bound. False, holding nothing, when GL
    // cannot make them whole (a size within the limits can still be more
    // memory than there is). samples = 0 for none.
    bool create(int width, int height, int samples);
    // Deletes the buffers; the context they were made in must be current.
    void reset();
    // Forgets the buffers without deleting them: for a context that is gone.
    void forget();

    explicit operator bool() const { return bool(drawFramebuffer_); }
    int width() const { return width_; }
    int height() const { return height_; }
    // The frame buffer drawn into, and the one that holds the finished
    // picture after resolve().
    unsigned drawName() const { return drawFramebuffer_.get(); }
    unsigned readName() const;
    // Copies the samples into the read frame buffer; nothing without
    // samples. Changes the read and draw frame buffer bindings.
    void resolve() const;

private:
    int width_ = 0;
    int height_ = 0;
    Renderbuffer colour_;
    Renderbuffer depth_;
    FramebufferName drawFramebuffer_;
    Renderbuffer resolvedColour_;
    FramebufferName resolveFramebuffer_;
};
