#include <GL/glew.h>

#include "platform/headless/HeadlessSurface.h"

#include "platform/GlewInit.h"

#include <EGL/eglext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

std::string eglFailure(const char* what)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    std::string text = what;
    text += " (EGL error ";
    text += code;
    text += ")";
    return text;
}

bool hasSurfacelessPlatform()
{
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    return extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless");
}

// The process-wide surfaceless display, initialised on first use; it is
// shared by every surface and never terminated.
EGLDisplay surfacelessDisplay(std::string& error)
{
    if (!hasSurfacelessPlatform()) {
        error = "EGL offers no surfaceless platform (Mesa's EGL is needed)";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        error = eglFailure("Cannot open the surfaceless EGL display");
        return EGL_NO_DISPLAY;
    }
    return display;
}

// A desktop GL compatibility context: display lists and immediate mode.
EGLContext compatibilityContext(EGLDisplay display, std::string& error)
{
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                       EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglBindAPI(EGL_OPENGL_API) || !eglChooseConfig(display, configAttributes, &config, 1, &count) ||
        count < 1) {
        error = eglFailure("No EGL configuration for desktop OpenGL");
        return EGL_NO_CONTEXT;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        error = eglFailure("Error creating GL context");
    return context;
}

bool loadEntryPointsOnce(std::string& error)
{
    static bool loaded = false;
    if (!loaded)
        loaded = initGlew(error);
    return loaded;
}

void storage(unsigned renderbuffer, int samples, GLenum format, int width, int height)
{
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
}

bool complete(unsigned framebuffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool sizeSupported(int width, int height, std::string& error)
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
    if (width > 0 && height > 0 && width <= limit && height <= limit)
        return true;
    error = "Unsupported frame buffer size ";
    error += std::to_string(width);
    error += "x";
    error += std::to_string(height);
    return false;
}

bool samplesSupported(int samples, std::string& error)
{
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    if (samples <= most)
        return true;
    error = std::to_string(samples);
    error += " samples per pixel asked for, at most ";
    error += std::to_string(most);
    error += " offered";
    return false;
}

}

HeadlessSurface::HeadlessSurface(EGLDisplay display, EGLContext context, int samples)
    : display_(display), context_(context), samples_(samples)
{
}

std::unique_ptr<HeadlessSurface> HeadlessSurface::create(int width, int height, int samples, std::string& error)
{
    EGLDisplay display = surfacelessDisplay(error);
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    EGLContext context = compatibilityContext(display, error);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    std::unique_ptr<HeadlessSurface> surface(new HeadlessSurface(display, context, samples));
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = eglFailure("Error accessing GL context");
        return nullptr;
    }
    if (!loadEntryPointsOnce(error) || !samplesSupported(samples, error) || !surface->resize(width, height, error))
        return nullptr;
    return surface;
}

HeadlessSurface::~HeadlessSurface()
{
    EGLContext previous = eglGetCurrentContext();
    if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
        deleteFramebuffers();
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    // Another surface's context stays current for its owner.
    if (previous != EGL_NO_CONTEXT && previous != context_)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, previous);
}

bool HeadlessSurface::makeCurrent()
{
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    return true;
}

bool HeadlessSurface::swapBuffers()
{
    if (eglGetCurrentContext() != context_)
        return false;
    resolve();
    glFinish();
    return true;
}

bool HeadlessSurface::resize(int width, int height, std::string& error)
{
    if (!makeCurrent() || !sizeSupported(width, height, error))
        return false;
    int oldWidth = width_;
    int oldHeight = height_;
    deleteFramebuffers();
    width_ = width;
    height_ = height;
    if (makeFramebuffers(error))
        return true;
    // Keep a usable surface at the old size.
    deleteFramebuffers();
    width_ = oldWidth;
    height_ = oldHeight;
    std::string ignored;
    if (width_ > 0)
        makeFramebuffers(ignored);
    return false;
}

bool HeadlessSurface::makeFramebuffers(std::string& error)
{
    glGenRenderbuffers(3, renderbuffers_);
    storage(renderbuffers_[0], samples_, GL_RGBA8, width_, height_);
    storage(renderbuffers_[1], samples_, GL_DEPTH_COMPONENT24, width_, height_);
    glGenFramebuffers(1, &drawFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
    bool ok = complete(drawFramebuffer_);
    resolveFramebuffer_ = drawFramebuffer_;
    if (samples_ > 0) {
        storage(renderbuffers_[2], 0, GL_RGBA8, width_, height_);
        glGenFramebuffers(1, &resolveFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[2]);
        ok = ok && complete(resolveFramebuffer_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    glViewport(0, 0, width_, height_);
    if (!ok)
        error = "The frame buffer is incomplete";
    return ok;
}

void HeadlessSurface::deleteFramebuffers()
{
    if (resolveFramebuffer_ != drawFramebuffer_)
        glDeleteFramebuffers(1, &resolveFramebuffer_);
    glDeleteFramebuffers(1, &drawFramebuffer_);
    glDeleteRenderbuffers(3, renderbuffers_);
    drawFramebuffer_ = resolveFramebuffer_ = 0;
    std::memset(renderbuffers_, 0, sizeof renderbuffers_);
}

void HeadlessSurface::resolve()
{
    if (resolveFramebuffer_ == drawFramebuffer_)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
}

std::vector<unsigned char> HeadlessSurface::readPixels()
{
    std::vector<unsigned char> rgb(static_cast<size_t>(width_) * height_ * 3);
    if (!makeCurrent())
        return {};
    resolve();
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer_);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    // GL reads the bottom row first.
    size_t row = static_cast<size_t>(width_) * 3;
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgb.begin() + top * row, rgb.begin() + (top + 1) * row, rgb.begin() + bottom * row);
    return rgb;
}
