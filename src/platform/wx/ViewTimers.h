#pragma once

#include <wx/event.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>

// The view's numbered timers: each fires every given interval until it is
// stopped, and calls `onTimer` with its id on the user-interface thread.
class ViewTimers : public wxEvtHandler {
public:
    explicit ViewTimers(std::function<void(int)> onTimer);
    ~ViewTimers() override;
    ViewTimers(const ViewTimers&) = delete;
    ViewTimers& operator=(const ViewTimers&) = delete;

    // Restarts a running timer.
    void start(int id, int milliseconds);
    void stop(int id);
    void stopAll();

private:
    void onTimerEvent(wxTimerEvent& event);

    std::function<void(int)> onTimer_;
    std::map<int, std::unique_ptr<wxTimer>> timers_;
};
