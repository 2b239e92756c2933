/*
 * Stands in for a window in runs that have none, so that code written against PlatformServices
 * needs no special case. Only messageBox has an effect, a line in the log; the questions return
 * false and leave the caller's values untouched, as a cancelled prompt would, and the remaining
 * requests do nothing.
 */
#pragma once

#include "platform/PlatformServices.h"

#include <ostream>

// The platform of a run without a window: messages go to a stream, prompts
// answer as if cancelled, timers and menus do not exist.
class ConsolePlatform : public PlatformServices {
public:
    // The stream is held by reference and must outlive this object.
    explicit ConsolePlatform(std::ostream& log) : log_(log) {}

    void messageBox(const std::string& title, const std::string& text) override
    {
        log_ << title << ": " << text << "\n";
    }
    bool askOpenFile(const std::string&, const std::vector<FileFilter>&, const std::string&, std::string&) override
    {
        return false;
    }
    bool askSaveFile(const std::string&, const std::vector<FileFilter>&, const std::string&, std::string&) override
    {
        return false;
    }
    void askNumber(const std::string&, double&) override {}
    bool chooseColour(float[3]) override { return false; }
    void setClipboardText(const std::string&) override {}
    void openWithDesktop(const std::string&) override {}
    void startTimer(int, int) override {}
    void stopTimer(int) override {}
    void setMenuCheck(int, bool) override {}
    void resizeView(int, int) override {}
    bool toggleFullScreen() override { return false; }
    void leaveFullScreen() override {}
    void showDialog(DialogId, bool) override {}
    void requestExit() override {}

private:
    std::ostream& log_;
};
