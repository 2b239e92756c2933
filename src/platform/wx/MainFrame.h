#pragma once

#include "app/CommandLine.h"
#include "app/FileSettingsStore.h"
#include "dialogs/DialogModel.h"
#include "platform/wx/CanvasFormat.h"
#include "platform/wx/CommandMenus.h"
#include "platform/wx/PictureRate.h"
#include "platform/wx/WxPlatform.h"

#include <wx/frame.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

class ControlDialog;
class ModelDialog;
class GLWindow;
class ViewCanvas;
class ViewerApp;

// The main window: the menu from the command table, the picture, a status
// bar for load progress, and the control panel. Runs the idle loop that
// draws, and keeps the window geometry that the view's commands ask for.
class MainFrame : public wxFrame {
public:
    // `exitCode` receives the program's exit status.
    MainFrame(CanvasFormat format, int& exitCode);
    ~MainFrame() override;

    // Once the window is on screen: the GL context, the view's set-up and
    // the command line. False when the program cannot go on.
    bool start(const CommandLineRequest& request);

    void setMenuCheck(int id, bool checked);
    // The picture becomes exactly width x height pixels.
    void resizeView(int width, int height);
    bool toggleFullScreen();
    void leaveFullScreen();
    void showControlPanel(bool show);
    // A modal dialog built from its model on the view.
    void runDialog(DialogId dialog);
    // A graph window that the idle loop draws with the view.
    void openGraphWindow(const Graph& graph, int width, int height, double textHeight);
    // A modeless tool window on the view, made on first use.
    void showToolWindow(DialogId tool, bool show);
    // One picture drawn and shown now, also under a modal dialog.
    void drawNow();

private:
    void bindEvents();
    void onIdle(wxIdleEvent& event);
    void showState();
    void onClose(wxCloseEvent& event);
    void onCharHook(wxKeyEvent& event);
    void onMenu(wxCommandEvent& event);
    void onSize(wxSizeEvent& event);
    void fail(const std::string& message, int exitCode);
    void createControlPanel();
    void openDroppedFile(const std::string& path);
    struct ToolWindow;
    // Gradient Creator on the current gradient, with its strip and swatch.
    ToolWindow makeGradientEditor();

    int& exitCode_;
    WxPlatform platform_;
    FileSettingsStore settings_;
    std::unique_ptr<ViewerApp> app_;
    std::unique_ptr<GLWindow> glWindow_;
    CommandMenus menus_;
    ViewCanvas* canvas_ = nullptr;
    ControlDialog* panel_ = nullptr;
    // Tool windows and their models, made on first use. A model works on
    // the view, so it goes before the view does.
    struct ToolWindow {
        std::unique_ptr<DialogModel> model;
        ModelDialog* dialog = nullptr;
    };
    std::map<DialogId, ToolWindow> tools_;
    bool started_ = false;
    wxString statusShown_;
    // Only with GRANULUX_REPORT_RATE set, for measuring the idle loop.
    std::optional<PictureRate> pictureRate_;

    bool fullScreen_ = false;
    bool savedMaximized_ = false;
    wxRect savedRect_;
    // A size asked for that the window manager has not given yet.
    std::optional<wxSize> pendingViewSize_;
    int sizeRetries_ = 0;
};
