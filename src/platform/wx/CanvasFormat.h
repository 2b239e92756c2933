#pragma once

#include <functional>
#include <iosfwd>

// What the picture's frame buffer is asked for beyond double buffering.
struct CanvasFormat {
    int samples = 0;  // 0: no multisampling
    bool stereo = false;
    bool operator==(const CanvasFormat&) const = default;
};

// The first format the display supports, trying what was wanted, then
// without stereo, then without samples, then neither. Every feature given
// up is said on `notes`. The plain format is returned when nothing is
// supported; making the canvas then reports the failure.
CanvasFormat chooseCanvasFormat(CanvasFormat wanted, const std::function<bool(const CanvasFormat&)>& supported,
                                std::ostream& notes);
