/*
 * Keeps one wxTimer per id, made at its first start. Stopping leaves it in the map, so a later
 * start uses the same timer again.
 */
#include "platform/wx/ViewTimers.h"

ViewTimers::ViewTimers(std::function<void(int)> onTimer) : onTimer_(std::move(onTimer))
{
    Bind(wxEVT_TIMER, &ViewTimers::onTimerEvent, this);
}

ViewTimers::~ViewTimers()
{
    stopAll();
}

void ViewTimers::start(int id, int milliseconds)
{
    // A new id gets a null pointer here, which the test below replaces.
    std::unique_ptr<wxTimer>& timer = timers_[id];
    if (!timer)
        timer = std::make_unique<wxTimer>(this, id);
    timer->Start(milliseconds);
}

void ViewTimers::stop(int id)
{
    auto found = timers_.find(id);
    if (found != timers_.end())
        found->second->Stop();
}

void ViewTimers::stopAll()
{
    for (auto& [id, timer] : timers_)
        timer->Stop();
}

void ViewTimers::onTimerEvent(wxTimerEvent& event)
{
    onTimer_(event.GetId());
}
