#pragma once

#include "app/CommandLine.h"

#include <cstdint>
#include <ostream>

// Where a batch run's time went, in seconds.
struct BatchTiming {
    int frames = 0;
    double total = 0;
    double loading = 0;
    // Reading frames back while rendering a run streamed from disk, summed
    // over the threads that read them.
    double readingFrames = 0;
    // Frames read back while rendering (a run streamed from disk).
    std::uint64_t framesRead = 0;
    double drawing = 0;
    double readingBack = 0;
    // Compressing and writing, or handing the picture to the writer thread.
    double saving = 0;
    // Waiting for the writer thread after the last picture.
    double finishing = 0;
};

struct BatchOptions {
    // Compress each image on a worker thread while the next frame draws;
    // off writes each image before the next frame is drawn.
    bool overlapWrites = true;
    BatchTiming* timing = nullptr;
};

// Renders every frame of a run headlessly (no display needed) through the
// view's own drawing and writes the numbered images, reporting progress and
// failures on `log`. The request's immediate options (camera, cone) apply
// first. Returns the exit code: 0 when every image was written.
int runBatchRender(const RunBatch& batch, const CommandLineRequest& request, std::ostream& log,
                   const BatchOptions& options = {});
