#pragma once

#include <vector>

class FrameImageWriter;

// The view's save flags that decide what happens to a drawn frame.
struct CaptureFlags {
    bool saveFrameRequest = false;  // one-shot
    bool saveImageFiles = true;
};

// Run right after a frame is drawn, with its context current: when a save
// was requested, clears the request and saves the frame. False only when an
// image was due and could not be saved (the view ignores it; batch runs
// stop on it).
bool captureFrame(CaptureFlags& flags, FrameImageWriter& imageSaver);

// The current GL viewport's pixels as RGB rows, top row first, read from the
// bound read buffer. False when GL refuses the read (for instance from a
// multisampled buffer that was not resolved).
bool readViewport(int& width, int& height, std::vector<unsigned char>& rgbTopRowFirst);
