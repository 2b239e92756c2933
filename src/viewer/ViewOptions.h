#pragma once

// The view's switches that the control panel, the image saving options and
// the application address by number (0..7).
struct ViewOptions {
    bool showFrameInfo = true;    // 0
    bool showFps = false;         // 1
    bool reversePlay = false;     // 2
    bool repeatPlay = false;      // 3
    bool suspendDrawing = false;  // 4
    bool saveImageFiles = true;   // 5
    bool saveAviFrames = false;   // 6
    bool recordFrames = false;    // 7

    // Any other number reads as false and writes nothing.
    bool get(int n) const;
    void set(int n, bool value);
};
