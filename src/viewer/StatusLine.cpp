/*
 * Runs the message line on three timers: show sets the text and starts the message timer, whose
 * end brings up the waiting message or clears the line, while the two blink timers start each
 * other in turn.
 */
#include "viewer/StatusLine.h"

#include "platform/PlatformServices.h"

#include <utility>

void StatusLine::show(const std::string& message, int milliseconds)
{
    text = message;
    platform_.startTimer(kMessageTimer, milliseconds);
}

void StatusLine::onTimer(int id)
{
    if (id == kMessageTimer) {
        platform_.stopTimer(kBlinkOnTimer);
        platform_.stopTimer(kBlinkOffTimer);
        if (!next.empty()) {
            // Empties next before showing it, so it appears once.
            show(std::exchange(next, {}));
            return;
        }
        text.clear();
        platform_.stopTimer(kMessageTimer);
    } else if (id == kBlinkOnTimer) {
        text = "TABLET CAM";
        platform_.startTimer(kBlinkOffTimer, kBlinkTime);
        platform_.stopTimer(kBlinkOnTimer);
    } else if (id == kBlinkOffTimer) {
        text.clear();
        platform_.startTimer(kBlinkOnTimer, kBlinkTime);
        platform_.stopTimer(kBlinkOffTimer);
    }
}
