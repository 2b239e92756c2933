#pragma once

#include "render/gl/Framebuffer.h"

#include <string>

struct GLCapabilities;

// An off-screen picture in the current GL context, so the context's display
// lists and textures serve it: a colour and depth frame buffer, multisampled
// when asked, resolved into a single-sample one for reading. The frame
// buffer bindings and viewport found at create() come back on destruction.
class OffscreenTarget {
public:
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // False with the reason when the size or sample count is beyond the
    // context's limits or GL cannot make the buffers. samples = 0 for none.
    bool create(const GLCapabilities& limits, int width, int height, int samples, std::string& error);
    // Draws go into the picture; the viewport covers it.
    void bind();
    // Makes the finished picture the read buffer, viewport unchanged, so a
    // viewport read gets all of it.
    void resolve();

private:
    void release();

    Framebuffer framebuffer_;
    int previousDraw_ = 0;
    int previousRead_ = 0;
    int previousViewport_[4] = {};
    bool saved_ = false;
};
