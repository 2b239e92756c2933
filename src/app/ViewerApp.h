#pragma once

#include "app/CommandLine.h"
#include "viewer/SceneView.h"

#include <iostream>
#include <memory>
#include <vector>

class GLSurface;
class GLWindow;
class GraphWindow;
class SettingsStore;

// The application's toolkit-free side: the one view, its stored settings,
// carrying out the command line, and the body of the idle loop. The GUI
// shell makes the window and forwards to it.
class ViewerApp {
public:
    enum class Pass {
        Drawn,       // a picture was drawn; it is shown at the next pass
        NothingDue,  // no picture was due yet; call again when idle
        Stopped,     // drawing is suspended: wait for the next event
        Failed,      // the context or the swap failed: the program ends
    };

    // Stored settings that cannot be used are named on `log`.
    ViewerApp(PlatformServices& platform, SettingsStore& settings, std::ostream& log = std::cerr);
    ~ViewerApp();

    // Once the window's GL set-up ran, with its context current: the view's
    // set-up (which loads the stored settings), the recent files, then the
    // interactive part of the command line; unusable stored settings are
    // named once.
    void start(GLWindow& window, GLSurface& surface, const CommandLineRequest& request);
    // One pass of the idle loop: shows the last picture, then draws the
    // next, and the graph windows after it.
    Pass idlePass(GLSurface& surface);
    // A picture drawn and shown at once, for dialogs that change it while
    // the idle loop waits for them.
    Pass drawNow(GLSurface& surface);
    // A recent file, as a fresh load.
    void openDocumentFile(const std::string& path);
    // A file dropped on the view: a name ending in "xml" is a descriptor,
    // anything else a fresh load.
    void openDroppedFile(const std::string& path);
    // Stores the settings once, when the main window closes; false when
    // they could not be written.
    bool finish();

    SceneView view;
    // The open graph windows. A closed one is deleted at the next pass; the
    // others are drawn after the view when their picture changes: a data
    // graph's marker follows the view's frame, a legend its gradient (at
    // most ten times a second), or the window asks for a picture.
    std::vector<std::unique_ptr<GraphWindow>> graphWindows;

private:
    // False when a window's picture could not be shown.
    bool drawGraphWindows();

    SettingsStore& settings_;
    std::ostream& log_;
    bool swapPending_ = true;
    bool finished_ = false;
};
