/*
 * Writes progress lines to a log. All kinds of line share one clock, so a line of one kind also
 * holds back the others.
 */
#include "app/BatchProgress.h"

#include <cstdio>

bool BatchProgress::due()
{
    auto now = std::chrono::steady_clock::now();
    // The clock starts at construction, so work done within a second logs no loading or pass line.
    if (now - last_ < std::chrono::seconds(1))
        return false;
    last_ = now;
    return true;
}

void BatchProgress::loading(const std::string& file, int frames, std::uint64_t bytesRead, std::uint64_t fileSize)
{
    if (!due())
        return;
    log_ << "Loading \"" << file << "\": " << frames << " frames";
    // An unknown size of 0 leaves the percentage out, which also avoids dividing by it.
    if (fileSize > 0)
        log_ << ", " << bytesRead * 100 / fileSize << "% of the file read";
    log_ << "\n";
}

void BatchProgress::pass(const std::string& what, int done, int total)
{
    if (due())
        log_ << what << ": " << done << " of " << total << " frames read\n";
}

void BatchProgress::frame(int done, int total, double elapsed)
{
    if (due() || done == total)
        log_ << frameProgressText(done, total, elapsed) << "\n";
}

std::string frameProgressText(int done, int total, double elapsed)
{
    // Assumes the average pace so far: 3 of 50 frames in 1.2 s is 0.4 s each, so the other 47 take
    // 18.8 s.
    double left = done > 0 ? elapsed / done * (total - done) : 0.0;
    char text[128];
    std::snprintf(text, sizeof text, "Frame %d of %d, %.1f s elapsed, about %.1f s left", done, total, elapsed, left);
    return text;
}
