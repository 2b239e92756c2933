#pragma once

#include <string>
#include <vector>

class AviWriter;
class FrameImageWriter;

// The view's save flags that decide what happens to a drawn frame.
struct CaptureFlags {
    bool saveFrameRequest = false;  // one-shot
    bool saveImageFiles = true;
    bool saveAviFrames = false;
};

// What went wrong with a captured frame; empty when nothing did.
struct CaptureFailures {
    std::string image;
    std::string film;
    bool none() const { return image.empty() && film.empty(); }
};

// Run right after a frame is drawn, with its context current: when a save
// was requested, clears the request and sends the picture to the image
// files and to the film, as the flags say.
CaptureFailures captureFrame(CaptureFlags& flags, FrameImageWriter& imageSaver, AviWriter& film);

// The current GL viewport's pixels as RGB rows, top row first, read from the
// bound read buffer. False when GL refuses the read (for instance from a
// multisampled buffer that was not resolved).
bool readViewport(int& width, int& height, std::vector<unsigned char>& rgbTopRowFirst);
