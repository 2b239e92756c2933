#include "app/ViewerApp.h"

#include "app/CommandLineApply.h"
#include "platform/GLSurface.h"
#include "platform/SettingsStore.h"
#include "render/GraphWindow.h"
#include "viewer/Settings.h"

ViewerApp::ViewerApp(PlatformServices& platform, SettingsStore& settings, std::ostream& log)
    : view(platform), settings_(settings), log_(log)
{
    view.settingsStore = &settings_;
}

// Each graph's GL objects go first, then its window.
ViewerApp::~ViewerApp()
{
    for (auto& window : graphWindows) {
        auto destroy = std::move(window->destroyWindow);
        window.reset();
        if (destroy)
            destroy();
    }
}

void ViewerApp::start(GLWindow& window, GLSurface& surface, const CommandLineRequest& request)
{
    view.recent.load(settings_);
    view.InitGL(window, surface);
    log_ << unusableSettingsMessage(view.unusableSettings);
    if (!request.processed)
        return;
    // A processed command line starts from the stored settings again.
    view.LoadSettings();
    applyImmediateOptions(view, request);
    openRequestedWalls(view, request, nullptr);
    if (request.completed)
        applyFinalActions(view, request);
}

// The picture drawn last is shown right before the next one is drawn.
ViewerApp::Pass ViewerApp::idlePass(GLSurface& surface)
{
    if (view.options.suspendDrawing)
        return Pass::Stopped;
    if (!surface.makeCurrent())
        return Pass::Failed;
    if (swapPending_ && !surface.swapBuffers())
        return Pass::Failed;
    swapPending_ = view.DrawScene();
    if (!drawGraphWindows() || !surface.makeCurrent())
        return Pass::Failed;
    return swapPending_ ? Pass::Drawn : Pass::NothingDue;
}

ViewerApp::Pass ViewerApp::drawNow(GLSurface& surface)
{
    if (view.options.suspendDrawing)
        return Pass::Stopped;
    if (!surface.makeCurrent())
        return Pass::Failed;
    view.RequestRedraw();
    if (!view.DrawScene())
        return Pass::NothingDue;
    swapPending_ = false;
    return surface.swapBuffers() ? Pass::Drawn : Pass::Failed;
}

// A graph is drawn only when its picture would change: drawing every graph
// after every picture of the view would take the view's time for nothing.
bool ViewerApp::drawGraphWindows()
{
    for (auto it = graphWindows.begin(); it != graphWindows.end();) {
        GraphWindow& window = **it;
        if (window.closed) {
            auto destroy = std::move(window.destroyWindow);
            it = graphWindows.erase(it);
            if (destroy)
                destroy();
            continue;
        }
        ++it;
        const int frame = view.playback.currentFrame;
        if (!window.needsPicture(frame) || !window.makeCurrent())
            continue;
        window.markerFrame = frame;
        if (!window.Redraw())
            return false;
    }
    return true;
}

void ViewerApp::openDocumentFile(const std::string& path)
{
    view.StartLoad(path, false);
}

// Exactly "xml" at the end, in lower case and with no dot needed, as the
// file type was always told.
void ViewerApp::openDroppedFile(const std::string& path)
{
    if (!path.ends_with("xml"))
        view.StartLoad(path, false);
    else if (view.jobs.descriptorParser)
        view.ShowMessage("Already parsing an XML file.");
    else
        view.StartDescriptor(path);
    view.RequestRedraw();
}

bool ViewerApp::finish()
{
    if (finished_)
        return true;
    finished_ = true;
    return view.SaveSettings();
}
