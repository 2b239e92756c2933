#pragma once

#include <functional>
#include <string>

// Sides of the window or picture; 16384 is the largest renderbuffer common
// drivers offer, and 0 or negative sizes draw nothing.
inline constexpr int kMinPictureSide = 1;
inline constexpr int kMaxPictureSide = 16384;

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
    // The context's limits, which the picture's size must keep to.
    const GLCapabilities& limits;
};

// Draws one picture of width x height with `samples` per pixel (0 for none)
// in the current context and captures it as the view's next frame: the
// next numbered PNG when the view saves image files. The camera's aspect,
// the frame buffer bindings and the viewport are as before afterwards.
// False with the reason, also written to stderr, when the picture could not
// be made or saved; the view then shows "Failed to render to image!".
bool renderOffscreen(OffscreenView& view, int width, int height, int samples, std::string& error);
