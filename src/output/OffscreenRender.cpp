#include "output/OffscreenRender.h"

#include "output/FrameCapture.h"
#include "output/FrameImageWriter.h"
#include "output/OffscreenTarget.h"

#include <iostream>

namespace {

// Puts the camera's aspect back however the render ends.
class AspectGuard {
public:
    AspectGuard(double& aspect, double value) : aspect_(aspect), saved_(aspect) { aspect = value; }
    ~AspectGuard() { aspect_ = saved_; }
    AspectGuard(const AspectGuard&) = delete;
    AspectGuard& operator=(const AspectGuard&) = delete;

private:
    double& aspect_;
    double saved_;
};

bool drawAndCapture(OffscreenView& view, OffscreenTarget& target, int width, int height, std::string& error)
{
    AspectGuard aspect(view.aspect, static_cast<double>(width) / height);
    target.bind();
    view.draw();
    target.resolve();
    view.capture.saveFrameRequest = true;
    CaptureFailures failures = captureFrame(view.capture, view.imageSaver, view.film);
    view.filmFailure = failures.film;
    error = failures.image;
    return error.empty();
}

}  // namespace

// The target lives in the view's own context, so the clear colour, display
// lists, textures and GL state are the window's already: nothing to copy.
bool renderOffscreen(OffscreenView& view, int width, int height, int samples, std::string& error)
{
    OffscreenTarget target;
    if (target.create(view.limits, width, height, samples, error) && drawAndCapture(view, target, width, height, error))
        return true;
    std::cerr << "Render Frame Offscreen: " << error << "\n";
    return false;
}
