#pragma once

#include "platform/PlatformServices.h"
#include "platform/wx/ViewTimers.h"

#include <functional>

class MainFrame;
class wxFileDialogCustomizeHook;

// The platform services on wx: real dialogs, the clipboard, the desktop and
// timers here; what changes the main window is done by the frame.
class WxPlatform : public PlatformServices {
public:
    WxPlatform(MainFrame& frame, std::function<void(int)> onTimer);

    void messageBox(const std::string& title, const std::string& text) override;
    bool askOpenFile(const std::string& title, const std::vector<FileFilter>& filters, const std::string& folder,
                     std::string& path) override;
    bool askOpenDataFile(const std::string& title, const std::vector<FileFilter>& filters, const std::string& folder,
                         std::string& path, double& timestepSize) override;
    bool askYesNo(const std::string& title, const std::string& question) override;
    bool askSaveFile(const std::string& title, const std::vector<FileFilter>& filters, const std::string& folder,
                     std::string& path) override;
    bool askNumber(const std::string& prompt, double& value) override;
    bool chooseColour(float rgb[3]) override;
    ClipboardFailure setClipboardText(const std::string& text) override;
    void openWithDesktop(const std::string& path) override;
    bool chooseFilmCodec(const std::string& fileName, std::string& codec, int& quality) override;

    void startTimer(int id, int milliseconds) override;
    void stopTimer(int id) override;
    void stopTimers();

    void setMenuCheck(int commandId, bool checked) override;
    void resizeView(int width, int height) override;
    bool toggleFullScreen() override;
    void leaveFullScreen() override;
    void showDialog(DialogId dialog, bool show) override;
    void redrawView() override;
    void requestExit() override;
    void openGraphWindow(const Graph& graph, int width, int height, double textHeight) override;

    // True while one of the modal dialogs above is open; the idle loop does
    // not draw then, as the view is inside one of its commands.
    bool inModalDialog() const { return modalDepth_ > 0; }
    // True when every modal dialog open is one under which the view may
    // draw again what the screen lost.
    bool viewDrawableUnderDialog() const { return modalDepth_ == drawableModalDepth_; }

private:
    bool askFile(const std::string& title, const std::vector<FileFilter>& filters, const std::string& folder,
                 long style, std::string& path, wxFileDialogCustomizeHook* hook = nullptr);

    MainFrame& frame_;
    ViewTimers timers_;
    int modalDepth_ = 0;
    int drawableModalDepth_ = 0;
};
