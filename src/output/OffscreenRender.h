#pragma once

#include <functional>
#include <string>

// Sides of the window or picture; 16384 is the largest renderbuffer common
// drivers offer, and 0 or negative sizes draw nothing.
inline constexpr int kMinPictureSide = 1;
inline constexpr int kMaxPictureSide = 16384;

class AviWriter;
class FrameImageWriter;
struct CaptureFlags;
struct GLCapabilities;

// What the view lends to one off-screen picture.
struct OffscreenView {
    // The camera's aspect ratio: the picture's while it draws, then put back.
    double& aspect;
    // Draws the current frame, clearing colour and depth first.
    std::function<void()> draw;
    CaptureFlags& capture;
    FrameImageWriter& imageSaver;
    AviWriter& film;
    // The context's limits, which the picture's size must keep to.
    const GLCapabilities& limits;
    // Why the film did not take the picture, when it was to; the picture
    // itself may still have been made and saved.
    std::string filmFailure{};
};

// Draws one picture of width x height with `samples` per pixel (0 for none)
// in the current context and captures it as the view's next frame: the
// next numbered PNG when the view saves image files, and the film's next
// frame when the view records one and the sizes match. The camera's aspect,
// the frame buffer bindings and the viewport are as before afterwards.
// False with the reason, also written to stderr, when the picture could not
// be made or saved; the view then shows "Failed to render to image!".
bool renderOffscreen(OffscreenView& view, int width, int height, int samples, std::string& error);
