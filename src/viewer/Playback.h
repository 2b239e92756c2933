#pragma once

#include <chrono>
#include <deque>
#include <string>

// Where playback stands: the frame shown, playing or paused, the speed
// limit and its clock, and the rate at which pictures are drawn.
struct Playback {
    using Clock = std::chrono::steady_clock;
    // Times of the last drawn pictures kept for the rate.
    static constexpr std::size_t kFpsWindow = 100;

    // Frames per second; exactly 100 means no limit.
    void setMaxSpeed(double v) { minFramePeriod = v == 100.0 ? 0.0 : 1.0 / v; }
    // Whether the speed limit holds the frame back at tickTime.
    bool tooSoon() const;
    // The rate over the last pictures, with the one at tickTime; its text
    // changes at most once a second.
    void measureDrawingRate();

    int currentFrame = 0;
    bool paused = true;
    // Seconds between frames; 0 for no limit.
    double minFramePeriod = 0.0;
    // This picture's time and the last one's.
    Clock::time_point tickTime, lastTickTime;
    double fps = 0.0;
    std::string fpsText = "FPS";
    std::deque<Clock::time_point> fpsWindow;
    Clock::time_point lastFpsTime;
};
