#pragma once

#include "platform/GLSurface.h"
#include "render/gl/Framebuffer.h"
#include "render/gl/GLCapabilities.h"

#include <EGL/egl.h>

#include <memory>
#include <string>
#include <vector>

// A GL surface without any display server: a desktop GL compatibility
// context on Mesa's surfaceless EGL platform, drawing into a frame buffer
// object of a given size, optionally multisampled.
class HeadlessSurface : public GLSurface {
public:
    // Null with a message in `error` when no context or frame buffer could
    // be made. samples = 0 for no multisampling. Leaves the context current.
    static std::unique_ptr<HeadlessSurface> create(int width, int height, int samples, std::string& error);
    ~HeadlessSurface() override;
    // Ends the shared display and with it the driver's threads, once every
    // surface is gone; the next surface starts it again. Runs at exit.
    static void endDisplay();
    HeadlessSurface(const HeadlessSurface&) = delete;
    HeadlessSurface& operator=(const HeadlessSurface&) = delete;

    bool makeCurrent() override;
    // Finishes drawing (and resolves the samples).
    bool swapBuffers() override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    int samples() const { return samples_; }
    const GLCapabilities& capabilities() const { return capabilities_; }

    // Recreates the frame buffer at the new size; the old picture is lost.
    bool resize(int width, int height, std::string& error);
    // The picture as RGB rows, top row first.
    std::vector<unsigned char> readPixels();

private:
    HeadlessSurface(EGLDisplay display, EGLContext context, int samples);
    void resolve();

    EGLDisplay display_;
    EGLContext context_;
    int width_ = 0;
    int height_ = 0;
    int samples_;
    GLCapabilities capabilities_;
    Framebuffer framebuffer_;
};
