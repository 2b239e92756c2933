// The window geometry that the view's commands ask for: exact picture
// sizes and full screen.
#include "platform/wx/MainFrame.h"

#include "platform/wx/ViewCanvas.h"

#include <wx/display.h>

namespace {

// How often a size is asked for again when a window manager changed it.
constexpr int kSizeRetries = 3;

}  // namespace

void MainFrame::resizeView(int width, int height)
{
    leaveFullScreen();
    if (IsMaximized())
        Maximize(false);
    Move(0, 0);
    double scale = canvas_->GetContentScaleFactor();
    pendingViewSize_ = wxSize(static_cast<int>(width / scale), static_cast<int>(height / scale));
    sizeRetries_ = 0;
    SetClientSize(*pendingViewSize_);
}

// A window manager may still be restoring the window from maximised when
// the size was asked for, and then sizes it its own way.
void MainFrame::onSize(wxSizeEvent& event)
{
    event.Skip();
    if (!pendingViewSize_)
        return;
    if (GetClientSize() == *pendingViewSize_ || sizeRetries_ >= kSizeRetries || IsMaximized()) {
        pendingViewSize_.reset();
        return;
    }
    ++sizeRetries_;
    CallAfter([this] {
        if (pendingViewSize_)
            SetClientSize(*pendingViewSize_);
    });
}

bool MainFrame::toggleFullScreen()
{
    if (fullScreen_) {
        leaveFullScreen();
        return false;
    }
    savedRect_ = GetRect();
    savedMaximized_ = IsMaximized();
    fullScreen_ = true;
    ShowFullScreen(true, wxFULLSCREEN_ALL);
    // Without a window manager wx makes the window a pixel larger than the
    // screen; the picture must be exactly the screen.
    CallAfter([this] {
        wxRect screen = wxDisplay(this).GetGeometry();
        if (fullScreen_ && GetRect() != screen)
            SetSize(screen);
    });
    return true;
}

void MainFrame::leaveFullScreen()
{
    if (!fullScreen_)
        return;
    fullScreen_ = false;
    ShowFullScreen(false);
    if (savedMaximized_)
        Maximize();
    else
        SetSize(savedRect_);
}
