#pragma once

#include <chrono>
#include <ostream>

// Counts the pictures the idle loop draws and writes their rate, at most
// once a second, as "granulux: N pictures/s".
class PictureRate {
public:
    using Clock = std::chrono::steady_clock;

    PictureRate(std::ostream& out, Clock::time_point start) : out_(out), since_(start) {}
    void pictureDrawn(Clock::time_point now);

private:
    std::ostream& out_;
    Clock::time_point since_;
    int pictures_ = 0;
};
