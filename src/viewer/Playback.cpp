/*
 * Times playback from tickTime: the speed limit compares it with lastTickTime, the rate counts it
 * in a sliding window, so the caller sets it first.
 */
#include "viewer/Playback.h"

#include <cstdio>

bool Playback::tooSoon() const
{
    if (minFramePeriod == 0.0)
        return false;
    // At 25 frames per second, 0.03 seconds is under the 0.04 period.
    return std::chrono::duration<double>(tickTime - lastTickTime).count() < minFramePeriod;
}

void Playback::measureDrawingRate()
{
    fpsWindow.push_back(tickTime);
    if (fpsWindow.size() > kFpsWindow)
        fpsWindow.pop_front();
    double span = std::chrono::duration<double>(fpsWindow.back() - fpsWindow.front()).count();
    fps = fpsWindow.size() >= 2 && span > 0.0 ? fpsWindow.size() / span : 0.0;
    if (tickTime - lastFpsTime >= std::chrono::seconds(1)) {
        char text[64];
        std::snprintf(text, sizeof text, "%03.2f FPS", fps);
        fpsText = text;
        lastFpsTime = tickTime;
    }
}
