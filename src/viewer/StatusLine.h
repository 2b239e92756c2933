#pragma once

#include <string>

class PlatformServices;

// The message line drawn over the picture: the newest message replaces the
// old one and is cleared when its time is up; while a particle is followed
// "TABLET CAM" blinks on it. Its timers are the view's.
class StatusLine {
public:
    // Timer ids: the message line, and the two halves of the blink.
    static constexpr int kMessageTimer = 1;
    static constexpr int kBlinkOnTimer = 2;
    static constexpr int kBlinkOffTimer = 3;
    // How long messages stay, in milliseconds.
    static constexpr int kMessageTime = 6000;
    static constexpr int kPickPromptTime = 1500;
    static constexpr int kFollowBannerTime = 3500;
    static constexpr int kLoadStartTime = 10000;
    static constexpr int kBlinkTime = 500;

    explicit StatusLine(PlatformServices& platform) : platform_(platform) {}

    void show(const std::string& message, int milliseconds = kMessageTime);
    void onTimer(int id);

    // What the line shows now; empty when nothing.
    std::string text;
    // Shown for kMessageTime once the time of what the line shows is up,
    // whatever replaced it meanwhile; empty when nothing waits.
    std::string next;

private:
    PlatformServices& platform_;
};
