#pragma once

#include <string>
#include <vector>

// One entry of a file prompt's filter list: description and pattern
// ("*.dat;*.DAT").
struct FileFilter {
    std::string description;
    std::string pattern;
};

// Why text did not reach the clipboard.
enum class ClipboardFailure { none, cannotOpen, cannotEmpty, cannotSet };

class Graph;

// The dialogs that the core shows or hides: the playback panel, the tool
// windows (Visibility Selector, Positioner, Gradient Creator), the About
// box, the modal option dialogs and the analysis dialogs (Create Analysis
// Graph, Add Color Pattern for a grid or a split).
enum class DialogId {
    Control,
    Visibility,
    Positioner,
    About,
    ImageOptions,
    RandomFrame,
    SceneOptions,
    Bounds,
    InterfaceColors,
    SurfaceMapOptions,
    VectorScaler,
    VolumeOptions,
    AnalysisGraph,
    ColorGrid,
    ColorSplit,
    GradientEditor,
    MemoryOptions,
    WallOptions,
};

// What the toolkit-free core asks of the windowing platform. The GUI shell
// implements it with real dialogs and timers; tests script it. Apart from
// the message box, each has the answer of a platform without that thing: a
// prompt is cancelled, a timer never fires, a menu or window does nothing.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // An information message box with an OK button.
    virtual void messageBox(const std::string& title, const std::string& text) = 0;
    // A question with Yes and No, No the default; a platform that cannot
    // ask answers No.
    virtual bool askYesNo(const std::string& /*title*/, const std::string& /*question*/) { return false; }
    // File prompts: the first filter is selected, `folder` is where the
    // prompt opens. False when cancelled; `path` is then unchanged.
    virtual bool askOpenFile(const std::string& /*title*/, const std::vector<FileFilter>& /*filters*/,
                             const std::string& /*folder*/, std::string& /*path*/)
    {
        return false;
    }
    // The data file prompt, which also asks for the seconds per timestep of a
    // dump (0: none); a platform without that field asks for the file only.
    virtual bool askOpenDataFile(const std::string& title, const std::vector<FileFilter>& filters,
                                 const std::string& folder, std::string& path, double& /*timestepSize*/)
    {
        return askOpenFile(title, filters, folder, path);
    }
    virtual bool askSaveFile(const std::string& /*title*/, const std::vector<FileFilter>& /*filters*/,
                             const std::string& /*folder*/, std::string& /*path*/)
    {
        return false;
    }
    // The number prompt titled `prompt`; false when cancelled, which leaves
    // `value` as it was.
    virtual bool askNumber(const std::string& /*prompt*/, double& /*value*/) { return false; }
    // Colour components in [0, 1]; false when cancelled (rgb unchanged).
    virtual bool chooseColour(float /*rgb*/[3]) { return false; }
    // Plain text, lines ending in a line feed as given.
    virtual ClipboardFailure setClipboardText(const std::string& /*text*/) { return ClipboardFailure::cannotOpen; }
    // The codec of the film `fileName` about to be recorded: `codec` (an
    // FFmpeg encoder name) and `quality` (1 to 100) come filled with a
    // suitable choice, which a platform without a chooser takes as it is.
    // False when the user cancelled.
    virtual bool chooseFilmCodec(const std::string& /*fileName*/, std::string& /*codec*/, int& /*quality*/)
    {
        return true;
    }
    // Hands a file to the desktop's default application.
    virtual void openWithDesktop(const std::string& /*path*/) {}

    // View timers fire every `milliseconds` until stopped; starting a
    // running timer restarts it.
    virtual void startTimer(int /*id*/, int /*milliseconds*/) {}
    virtual void stopTimer(int /*id*/) {}

    virtual void setMenuCheck(int /*commandId*/, bool /*checked*/) {}
    // Sizes the main window so that the view's outer size is width x height.
    virtual void resizeView(int /*width*/, int /*height*/) {}
    // Enters or leaves full screen; true when it entered.
    virtual bool toggleFullScreen() { return false; }
    // Back to the window as it was, when in full screen; else nothing.
    virtual void leaveFullScreen() {}
    // Shows or hides a modeless dialog, created on first use; a modal one
    // is only shown.
    virtual void showDialog(DialogId /*dialog*/, bool /*show*/) {}
    // Draws and shows one picture of the view now, also while a modal
    // dialog is open: for dialogs whose controls change the picture at once.
    virtual void redrawView() {}
    // A "Graph Window" of width x height pixels showing a copy of `graph`,
    // its text textHeight of the window high, redrawn after every picture
    // of the view until closed.
    virtual void openGraphWindow(const Graph& /*graph*/, int /*width*/, int /*height*/, double /*textHeight*/) {}
    // Ends the program after the current event.
    virtual void requestExit() {}
};
