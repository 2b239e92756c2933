/*
 * Provides a GL context without a window, using Mesa's surfaceless EGL platform and a frame buffer
 * object as the picture. HeadlessSurface::create takes its steps in the order they depend on each
 * other: display, context, making it current, entry points, limits, and resize() for the first
 * frame buffer. The surfaces share one display, ended at exit, but each owns its context and frame
 * buffer. swapBuffers() and readPixels() resolve a multisampled picture before it is used.
 */
#include <GL/glew.h>

#include "platform/headless/HeadlessSurface.h"

#include "platform/GlewInit.h"

#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// eglGetError also clears the stored code, so this has to be called right after the EGL call that
// failed, before another one replaces the code.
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
    // Querying without a display gives the extensions of EGL itself; the result is null where EGL
    // does not support such a query.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    return extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless");
}

// Mesa's drivers and what they load for themselves.
bool isDriverLibrary(std::string_view name)
{
    for (std::string_view part : {"_dri.so", "libgallium", "libLLVM", "libglapi", "libEGL_mesa", "libdrm"})
        if (name.find(part) != std::string_view::npos)
            return true;
    return false;
}

// The libraries the display loaded stay loaded when it ends: the leak
// checker at exit reads their memory, and the blocks of an unloaded driver
// would look leaked.
void keepLoadedLibraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            // A string_view must not be built from a null pointer, so a missing name becomes an
            // empty one, which matches no driver.
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            // RTLD_NOLOAD only finds a library that is already loaded, and RTLD_NODELETE marks it
            // to stay. The mark belongs to the library, so the returned handle is not needed.
            if (isDriverLibrary(name))
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero lets the iteration go on to the next library.
            return 0;
        },
        nullptr);
}

// The process-wide surfaceless display, initialised on first use and
// shared by every surface. It is ended at exit: the driver's threads would
// otherwise still run while the leak checker stops every thread at exit.
EGLDisplay surfacelessDisplay(std::string& error)
{
    if (!hasSurfacelessPlatform()) {
        error = "EGL offers no surfaceless platform (Mesa's EGL is needed)";
        return EGL_NO_DISPLAY;
    }
    // EGL returns the same display for the same arguments, and initialising it again changes
    // nothing, so every new surface can pass through here.
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        error = eglFailure("Cannot open the surfaceless EGL display");
        return EGL_NO_DISPLAY;
    }
    // The initialiser of the static runs once per process, after the first successful opening,
    // when the driver's libraries are loaded and can be pinned. Exit handlers run in reverse
    // order, so endDisplay comes before those registered earlier, while the display was being
    // opened.
    static const bool endedAtExit = [] {
        keepLoadedLibraries();
        return std::atexit(HeadlessSurface::endDisplay) == 0;
    }();
    (void)endedAtExit;
    return display;
}

// A desktop GL compatibility context: display lists and immediate mode.
EGLContext compatibilityContext(EGLDisplay display, std::string& error)
{
    // The surface type is named because EGL's default asks for window support, which a platform
    // without windows need not offer.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                       EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    // eglBindAPI decides which kind of context eglCreateContext makes, and EGL's default is OpenGL
    // ES. eglChooseConfig also succeeds when nothing matches, so the count has to be tested as
    // well.
    if (!eglBindAPI(EGL_OPENGL_API) || !eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        error = eglFailure("No EGL configuration for desktop OpenGL");
        return EGL_NO_CONTEXT;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        error = eglFailure("Error creating GL context");
    return context;
}

bool loadEntryPointsOnce(std::string& error)
{
    // The entry points are loaded for the process, not for each surface, and need a current
    // context. After a failure `loaded` stays false, so the next surface tries again.
    static bool loaded = false;
    if (!loaded)
        loaded = initGlew(error);
    return loaded;
}

bool sizeSupported(const GLCapabilities& limits, int width, int height, std::string& error)
{
    const int limit = limits.maxRenderbufferSize;
    if (width > 0 && height > 0 && width <= limit && height <= limit)
        return true;
    error = "Unsupported frame buffer size ";
    error += std::to_string(width);
    error += "x";
    error += std::to_string(height);
    return false;
}

bool samplesSupported(const GLCapabilities& limits, int samples, std::string& error)
{
    const int most = limits.maxSamples;
    if (samples <= most)
        return true;
    error = std::to_string(samples);
    error += " samples per pixel asked for, at most ";
    error += std::to_string(most);
    error += " offered";
    return false;
}

}  // namespace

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
    // The surface owns the context from here, so each failure below destroys it through the
    // destructor.
    std::unique_ptr<HeadlessSurface> surface(new HeadlessSurface(display, context, samples));
    // No EGL surface is bound, so there is no default frame buffer: drawing needs the frame buffer
    // object that resize() makes.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = eglFailure("Error accessing GL context");
        return nullptr;
    }
    if (!loadEntryPointsOnce(error))
        return nullptr;
    // Needs the current context and the loaded entry points, and comes before the two checks,
    // which compare with these limits.
    surface->capabilities_ = GLCapabilities::query();
    if (!samplesSupported(surface->capabilities_, samples, error) || !surface->resize(width, height, error))
        return nullptr;
    return surface;
}

HeadlessSurface::~HeadlessSurface()
{
    // Remembered because deleting the frame buffer needs this surface's own context to be current.
    EGLContext previous = eglGetCurrentContext();
    // The frame buffer goes before its context; a context that cannot be
    // made current takes its objects with it.
    if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
        framebuffer_.reset();
    else
        framebuffer_.forget();
    // EGL puts off destroying a context while it is current, so it is released first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    // Another surface's context stays current for its owner.
    if (previous != EGL_NO_CONTEXT && previous != context_)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, previous);
}

void HeadlessSurface::endDisplay()
{
    if (!hasSurfacelessPlatform())
        return;
    // Asks for the display with the same arguments as at opening, which yields the same handle;
    // nothing has to be stored for the exit handler.
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return;
    // A context that is still current would outlive eglTerminate, so it is released first.
    // eglReleaseThread then drops the state EGL keeps for this thread.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(display);
    eglReleaseThread();
}

bool HeadlessSurface::makeCurrent()
{
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
        return false;
    // Directs drawing to this surface's picture, whichever frame buffer was bound in its context
    // before.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.drawName());
    return true;
}

bool HeadlessSurface::swapBuffers()
{
    // Refuses instead of switching contexts, since the GL calls below act on whichever context is
    // current.
    if (eglGetCurrentContext() != context_)
        return false;
    resolve();
    // There is no window to show the picture in; the call returns once GL has completed all
    // drawing.
    glFinish();
    return true;
}

bool HeadlessSurface::resize(int width, int height, std::string& error)
{
    // The context has to be current before a frame buffer is made, because GL creates objects in
    // the current one.
    if (!makeCurrent() || !sizeSupported(capabilities_, width, height, error))
        return false;
    // The old frame buffer stays in use when the new one cannot be made.
    Framebuffer resized;
    if (!resized.create(width, height, samples_)) {
        // Goes back to the old frame buffer, whatever the failed attempt left bound. width_ and
        // height_ have not changed yet, so they still describe it.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.drawName());
        error = "The frame buffer is incomplete";
        return false;
    }
    framebuffer_ = std::move(resized);
    width_ = width;
    height_ = height;
    // GL does not adapt the viewport to a new frame buffer, so drawing would otherwise keep the
    // old size.
    glViewport(0, 0, width_, height_);
    return true;
}

void HeadlessSurface::resolve()
{
    // Without multisampling there are no samples to combine, and the bindings stay as they are.
    if (samples_ == 0)
        return;
    framebuffer_.resolve();
    // Later drawing has to go into the multisampled buffer again, not into the resolved copy.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.drawName());
}

std::vector<unsigned char> HeadlessSurface::readPixels()
{
    std::vector<unsigned char> rgb(static_cast<size_t>(width_) * height_ * 3);
    if (!makeCurrent())
        return {};
    resolve();
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Rows must follow each other without padding to fit `rgb`. With an alignment of 4, a row of 5
    // pixels would take 16 bytes instead of 15, and a picture of several rows would run past the
    // end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Only the read binding moves to the resolved picture; it is put back after the read, together
    // with the caller's alignment.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.readName());
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.drawName());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    // GL reads the bottom row first.
    size_t row = static_cast<size_t>(width_) * 3;
    // Swaps rows from the outside in: of 5 rows, 0 and 4 change places, then 1 and 3, and row 2
    // stays. A single row needs no swap.
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgb.begin() + top * row, rgb.begin() + (top + 1) * row, rgb.begin() + bottom * row);
    return rgb;
}
