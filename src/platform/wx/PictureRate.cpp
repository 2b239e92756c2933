#include "platform/wx/PictureRate.h"

#include <cstdio>

// A slow picture can end well past the second, so the rate divides by the
// time that really went by.
void PictureRate::pictureDrawn(Clock::time_point now)
{
    ++pictures_;
    double seconds = std::chrono::duration<double>(now - since_).count();
    if (seconds < 1.0)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "granulux: %.1f pictures/s\n", pictures_ / seconds);
    out_ << text << std::flush;
    pictures_ = 0;
    since_ = now;
}
