#include <GL/glew.h>

#include "platform/wx/MainFrame.h"

#include "app/ViewerApp.h"
#include "platform/GlewInit.h"
#include "platform/wx/LoadProgress.h"
#include "platform/wx/ViewCanvas.h"
#include "platform/wx/dialogs/ControlDialog.h"
#include "render/GLWindow.h"

#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/msgdlg.h>

#include <cstdlib>
#include <iostream>

namespace {

class FileDrop : public wxFileDropTarget {
public:
    explicit FileDrop(std::function<void(const std::string&)> open) : open_(std::move(open)) {}
    // Only the first of several files is opened.
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        if (files.empty())
            return false;
        open_(files[0].utf8_string());
        return true;
    }

private:
    std::function<void(const std::string&)> open_;
};

}  // namespace

MainFrame::MainFrame(CanvasFormat format, int& exitCode)
    : wxFrame(nullptr, wxID_ANY, "Granulux"), exitCode_(exitCode),
      platform_(*this, [this](int id) { app_->view.OnTimer(id); }), settings_(FileSettingsStore::defaultFolder()),
      app_(std::make_unique<ViewerApp>(platform_, settings_))
{
    SetMenuBar(menus_.bar());
    CreateStatusBar();
    canvas_ = ViewCanvas::create(this, format);
    canvas_->SetDropTarget(new FileDrop([this](const std::string& path) { openDroppedFile(path); }));
    // Without a window manager a maximise request does nothing; the whole
    // screen then still holds the window.
    SetSize(wxDisplay(this).GetClientArea());
    Maximize();
    bindEvents();
    if (const char* report = std::getenv("GRANULUX_REPORT_RATE"); report && *report)
        pictureRate_.emplace(std::cerr, PictureRate::Clock::now());
}

MainFrame::~MainFrame() = default;

void MainFrame::bindEvents()
{
    Bind(wxEVT_IDLE, &MainFrame::onIdle, this);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::onClose, this);
    Bind(wxEVT_CHAR_HOOK, &MainFrame::onCharHook, this);
    Bind(wxEVT_MENU, &MainFrame::onMenu, this);
    Bind(wxEVT_SIZE, &MainFrame::onSize, this);
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        if (event.GetActive())
            canvas_->SetFocus();
        event.Skip();
    });
}

bool MainFrame::start(const CommandLineRequest& request)
{
    if (!canvas_->createContext()) {
        fail("Failed to create GL context.", 1);
        return false;
    }
    std::string error;
    if (!initGlew(error)) {
        fail("Error intializing GL extensions.", 0);
        return false;
    }
    glWindow_ = std::make_unique<GLWindow>(*canvas_);
    glWindow_->showMessage = [this](const std::string& text) { platform_.messageBox("Granulux", text); };
    if (!glWindow_->InitGL()) {
        fail("Failed to create GL context.", 1);
        return false;
    }
    canvas_->attach(app_->view, *glWindow_, menus_.accelerators());
    // Focus first: moved to the canvas after the panel is shown, GTK never
    // paints the panel.
    canvas_->SetFocus();
    createControlPanel();
    app_->start(*glWindow_, *canvas_, request);
    app_->view.SyncMenuChecks();
    showControlPanel(true);
    started_ = true;
    return true;
}

void MainFrame::fail(const std::string& message, int exitCode)
{
    wxMessageBox(message, "Granulux", wxOK | wxICON_ERROR, this);
    exitCode_ = exitCode;
    Destroy();
}

// Draws whenever nothing else is waiting, except while drawing is
// suspended, the window is minimised or a modal dialog of the view is open.
// Under an option dialog the picture is drawn again where the screen lost
// it (a desktop without compositing leaves the dialog's trail otherwise).
void MainFrame::onIdle(wxIdleEvent& event)
{
    if (!started_)
        return;
    if (platform_.inModalDialog()) {
        if (platform_.viewDrawableUnderDialog() && app_->view.redrawRequested)
            drawNow();
        return;
    }
    showState();
    if (IsIconized())
        return;
    ViewerApp::Pass pass = app_->idlePass(*canvas_);
    if (pass == ViewerApp::Pass::Drawn && pictureRate_)
        pictureRate_->pictureDrawn(PictureRate::Clock::now());
    switch (pass) {
    case ViewerApp::Pass::Drawn:
    case ViewerApp::Pass::NothingDue: event.RequestMore(); break;
    case ViewerApp::Pass::Stopped: break;
    case ViewerApp::Pass::Failed:
        exitCode_ = 1;
        Close(true);
        break;
    }
}

// What the view changed by itself: the panel, the recent files and the
// load's progress.
void MainFrame::showState()
{
    SceneView& view = app_->view;
    if (panel_ && panel_->IsShown())
        panel_->showValues();
    menus_.showRecentFiles(view.recent.files);
    wxString status;
    if (view.jobs.dataLoader)
        status = loadProgressText(view.particleSystem.frameCount(), view.jobs.dataLoader->progressBytes(),
                                  view.jobs.dataLoader->progressSize());
    if (status != statusShown_) {
        SetStatusText(status);
        statusShown_ = status;
    }
}

// The settings are stored and the view with its GL objects goes while its
// context still exists.
void MainFrame::onClose(wxCloseEvent&)
{
    platform_.stopTimers();
    if (panel_) {
        panel_->Destroy();
        panel_ = nullptr;
    }
    if (started_) {
        app_->finish();
        canvas_->detach();
        canvas_->makeCurrent();
    }
    app_.reset();
    glWindow_.reset();
    started_ = false;
    Destroy();
}

// F10 would open the menu bar in GTK and take the keys that follow.
void MainFrame::onCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_F10 && !event.HasAnyModifiers()) {
        canvas_->keyDown(event);
        return;
    }
    event.Skip();
}
