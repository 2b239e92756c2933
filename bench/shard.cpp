// granulux-bench-shard: one batch run, with the command line of granulux,
// that prints where its time went as one line:
//     loading 2.31 s, rendering 40.2 s, total 42.6 s, frames 40, reading 2.31 s, read back 0
// (reading: the load and, for a run streamed from disk, the frames read back
// while rendering, summed over the threads that read them; read back: how
// many frames that was)
// bench/shards.sh runs it as the whole run and as shards side by side.

#include "app/BatchRender.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLineRequest request = parseCommandLine(args);
    if (!request.completed || request.actions.empty() || !std::holds_alternative<RunBatch>(request.actions.back())) {
        std::fprintf(stderr, "usage: granulux-bench-shard -bf RUN [granulux batch options]\n");
        return 2;
    }
    BatchTiming timing;
    const int code = runBatchRender(std::get<RunBatch>(request.actions.back()), request, std::cerr, {true, &timing});
    std::printf("loading %.2f s, rendering %.2f s, total %.2f s, frames %d, reading %.2f s, read back %llu\n",
                timing.loading, timing.total - timing.loading, timing.total, timing.frames,
                timing.loading + timing.readingFrames, static_cast<unsigned long long>(timing.framesRead));
    return code;
}
