#pragma once

// Where a GL window draws: a window's canvas, or an off-screen frame buffer
// when there is no display. Only the platform layer knows which.
class GLSurface {
public:
    virtual ~GLSurface() = default;
    // Makes the surface's context current on this thread (and binds its
    // frame buffer); false when that fails.
    virtual bool makeCurrent() = 0;
    // Shows the finished picture; false when that fails.
    virtual bool swapBuffers() = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
};
