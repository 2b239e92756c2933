#pragma once

#include "platform/PlatformServices.h"

#include <ostream>

// The platform of a run without a window: messages go to a stream; the
// rest is what a platform without prompts, timers and menus answers.
class ConsolePlatform : public PlatformServices {
public:
    explicit ConsolePlatform(std::ostream& log) : log_(log) {}

    void messageBox(const std::string& title, const std::string& text) override
    {
        log_ << title << ": " << text << "\n";
    }

private:
    std::ostream& log_;
};
