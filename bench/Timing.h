#pragma once

#include <GL/glew.h>

#include "platform/headless/HeadlessSurface.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>

// With a CPU clock, times are the process's CPU time: with LP_NUM_THREADS=0
// llvmpipe draws on the calling thread, and other work on a shared machine
// no longer changes the figures.
inline bool& benchCpuClock()
{
    static bool cpu = false;
    return cpu;
}

inline double nowMs()
{
    if (!benchCpuClock())
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// Milliseconds per picture, best of `rounds` rounds of `pictures` pictures.
inline double timePictures(HeadlessSurface& surface, int rounds, int pictures, const std::function<void()>& draw)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const double start = nowMs();
        for (int i = 0; i < pictures; ++i) {
            draw();
            surface.swapBuffers();
        }
        glFinish();
        best = std::min(best, (nowMs() - start) / pictures);
    }
    return best;
}
