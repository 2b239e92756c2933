#pragma once

#include "data/FrameStore.h"

#include <memory>
#include <string>

// Reads single frames of a run from its file, for a run streamed from disk.
// One source serves one thread at a time.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Frame `frame` into the block, in the stored layout with world-frame
    // rates and normals; false with the reason (for the user) when it cannot.
    virtual bool read(int frame, const FrameArrays& into, std::string& error) = 0;
    // A source of the same frames for another thread.
    virtual std::unique_ptr<FrameSource> another() const = 0;
};
