#pragma once

#include "analysis/PathFrames.h"
#include "data/DataLock.h"
#include "data/FramePass.h"
#include "data/ParticleDataReader.h"
#include "data/ParticleSystem.h"
#include "output/AviWriter.h"
#include "output/FrameImageWriter.h"
#include "platform/PlatformServices.h"
#include "render/PickRules.h"
#include "render/SceneLight.h"
#include "render/gl/GLCapabilities.h"
#include "scene/DescriptorReader.h"
#include "scene/SceneControls.h"
#include "scene/Walls.h"
#include "viewer/MouseNavigation.h"
#include "viewer/OrbitCamera.h"
#include "viewer/Playback.h"
#include "viewer/RecentFiles.h"
#include "viewer/RunBox.h"
#include "viewer/StatusLine.h"
#include "viewer/ViewOptions.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GLSurface;
class GLWindow;
class PlaybackPanel;
class SettingsStore;
class ShapeLibrary;
class ViewController;

// A pass over many frames of a run streamed from disk, on its worker, and
// what the view does with what it gathered.
struct PassJob {
    // Names it in messages ("Density volume").
    std::string what;
    std::unique_ptr<FramePass> pass;
    // At every tick while it runs (may be empty), and once when it is over,
    // however it ended.
    std::function<void()> step;
    std::function<void(const PassJob&)> end;
    // Passes a picture starts by itself say nothing unless they take long.
    bool quiet = false;
    // Given up by the view itself (its result no longer wanted): not said.
    bool superseded = false;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    int shownPercent = -1;
};

// The background jobs the view runs: a particle-data load and a descriptor
// with the surface map it may name.
struct LoadJobs {
    std::unique_ptr<ParticleDataReader> dataLoader;
    std::unique_ptr<DescriptorReader> descriptorParser;
    // The load is done and the next picture reports it.
    bool loadFinishPending = false;
    std::chrono::steady_clock::time_point loadStartTime;
    // Why the last load could not start.
    std::string loadFailure;
    // A descriptor for the particles of the running load, applied once
    // they are all read.
    std::string descriptorAfterLoad;
    // A fresh load whose first frame has not yet been looked at through
    // the camera; the loader sets firstFrameStored once that frame is in.
    bool framingDue = false;
    std::atomic<bool> firstFrameStored{false};
    // Called on the loader's thread as each frame is stored (tests hold a
    // load there to look at it half done).
    std::function<void(int frames)> frameStoredHook;
    // This load's run was framed by the program (not a camera the user
    // kept): a descriptor's static object, once shown, is framed with it.
    bool framedByLoad = false;
    // The message line has said that the run is streamed from disk, and
    // which failure to read a frame back it said last.
    bool streamingSaid = false;
    std::string readBackFailure;
    // Seconds per timestep given for dumps (-dt, the open dialog); 0: none.
    double dumpTimestepSize = 0;
    // Passes over the frames of a run streamed from disk, oldest first.
    std::vector<std::unique_ptr<PassJob>> passes;
};

// The paths' gathering for a run streamed from disk: the length gathered for,
// whether the user cancelled it (the paths then grow only as frames are
// shown), and the pass running, if any.
struct PathGathering {
    int length = -1;
    bool cancelled = false;
    PassJob* job = nullptr;
    // The frames the running pass reads, newest first.
    std::vector<int> frames;
};

// Marked particles in marking order, and the one the camera follows (-1: none).
struct Marks {
    std::vector<int> markedParticles;
    int followIndex = -1;
    // The next successful mark pick starts follow mode (Follow Particle).
    bool pickForFollow = false;
};

// The main view's toolkit-free core: its state, the message line and its
// timers, the background jobs it starts, and the commands it receives. The
// GUI shell forwards events here; tests drive it with a scripted platform.
class SceneView : public SceneControls {
public:
    using Clock = std::chrono::steady_clock;

    explicit SceneView(PlatformServices& platform);
    ~SceneView() override;
    SceneView(const SceneView&) = delete;
    SceneView& operator=(const SceneView&) = delete;

    // The newest message replaces the old one and gets its full time.
    void ShowMessage(const std::string& text, int milliseconds = StatusLine::kMessageTime);
    // A failure to save: on the message line and standard error (there
    // once while the same failure repeats, as it does frame after frame).
    void ShowSaveFailure(const std::string& text);
    void OnTimer(int id);

    // Starts a fresh load, or with `append` adds the file's frames.
    void StartLoad(const std::string& path, bool append);
    // Parses a descriptor and applies it to the loaded particles.
    void StartDescriptor(const std::string& path);
    // Adds a wall file, or a pattern of them by step, to the picture; false
    // with the message shown (the run goes on without it).
    bool OpenWalls(const std::string& fileOrPattern);
    // Once per drawing tick: reports and drops finished jobs.
    void PollJobs(Clock::time_point now = Clock::now());
    void TerminateFileProcesses();
    // Runs the pass, then `end` on this thread: at once for a run in memory
    // (the caller must not hold the data lock), else on a worker whose
    // progress the message line shows until it is over; Esc cancels it.
    // `what` names it in messages. The job while it runs; null once it is
    // over, or when it could not start (the message line says why).
    PassJob* RunPass(const std::string& what, std::unique_ptr<FramePass> pass, std::function<void(const PassJob&)> end,
                     std::function<void()> step = {}, bool quiet = false);
    // Cancels the running passes; what they were for stays as it was.
    void CancelPasses();
    // Ends them at once, unsaid and without their results: before the
    // frames they read are replaced (a load, a random frame).
    void DropPasses();

    static constexpr const char* kFramedRun = "Camera framed to the run; press A to do this again.";
    // Frames the run and fits the vector scales to the loaded data
    // (Auto-Set Scene Options, key A); what the data does not decide stays.
    void AutoSetSceneOptions();

    // Runs a command of the table; false when it has none or is not available.
    bool OnCommand(int id);
    void SyncMenuChecks();
    // The open-file prompt, starting in the folder of the last loaded file.
    bool AskOpenFileName(const std::string& title, const std::vector<FileFilter>& filters, std::string& path);
    // The same for a data file, with the dump timestep size it may set.
    bool AskOpenDataFileName(const std::string& title, const std::vector<FileFilter>& filters, std::string& path);
    void RequestRedraw();

    // Playback, one decision per picture. Whether a picture is due at
    // tickTime; moves the frame when playing.
    bool AdvanceFrame();
    // Both clamp to the loaded frames (-1 when there are none).
    void StepFrame(int n);
    void SetFrame(int i);
    // Frames per second; exactly 100 means no limit.
    void SetMaxSpeed(double v);
    // The panel's playback buttons, which keys Z, X, C, V and B share;
    // each refreshes the panel.
    void FirstFrame();
    void StepBack();
    void StartStop();
    void StepForward();
    void LastFrame();
    // What a picture decides before drawing, at `now` for a view of
    // width x height pixels; false when no picture is due.
    bool PrepareScene(Clock::time_point now, int width, int height);
    // GL side, in the GL library. Set-up once the window's own GL set-up
    // ran, with its context current; the view then draws through it.
    void InitGL(GLWindow& window, GLSurface& surface);
    // One picture into the window's context; true when drawn, or when
    // drawing is suspended. Saved pictures never contain the overlay.
    bool DrawScene();

    // Input from the window, in client pixels with y down. KeyDown is true
    // when the key was handled; the view then syncs its menu checks.
    bool KeyDown(int code);
    void KeyUp(int code);
    void MouseDown(MouseButton button, int x, int y);
    void MouseUp(MouseButton button, int x, int y);
    void MouseMove(int x, int y);
    void MouseWheel(int delta);
    // A left double click marks the particle under it, except in
    // the mark pick mode; other buttons' double clicks are presses.
    void MouseDoubleClick(MouseButton button, int x, int y);

    // GL side. The particle at pixel (x, y) of the picture last drawn, toggled
    // to markValue (0 mark, 2 hide); -1 when none (also
    // before InitGL).
    int PickParticle(int x, int y, int markValue);
    // The mark pick at (x, y): marks or follows what it hits and
    // returns to navigation.
    void MarkPick(int x, int y);
    void HidePick(int x, int y);

    // GL side. A 24-bit BMP as the particles' texture; false (with a
    // message) when it cannot be used.
    bool LoadTextureMap(const std::string& path);
    // The current frame once at width x height with `samples` per pixel,
    // saved as the next image; false when it could not be made.
    bool RenderOffscreen(int width, int height, int samples);
    // The stored settings into the view, and back; false when there is no
    // store or writing it failed.
    void LoadSettings();
    bool SaveSettings();

    bool GetViewOption(int n) const { return options.get(n); }
    void SetViewOption(int n, bool value) { options.set(n, value); }

    // What a descriptor may change in the view.
    void viewAlongAxis(int axis, int rate) override;
    void setProjection(int projection) override;
    void setDrawAxes(bool on) override;
    void addMarkedParticle(int particle) override;

    PlatformServices& platform;
    DataLock dataLock;
    ParticleSystem particleSystem{dataLock};
    OrbitCamera camera;
    // What descriptors build their types with; the renderer's, made by InitGL.
    ShapeLibrary* shapeLibrary = nullptr;
    ViewOptions options;

    // The parts the view owns.
    StatusLine status{platform};
    Playback playback;
    LoadJobs jobs;
    Marks marks;
    RecentFiles recent;

    int interactionMode = 1;  // navigate
    bool saveFrameRequest = false;
    int spinRate = 0;
    // Made by the application at start-up; absent in batch runs.
    std::unique_ptr<PlaybackPanel> controlDialog;
    bool controlDialogLive = true;
    bool panelHiddenForRecording = false;
    bool redrawRequested = false;

    bool showOverlay = true;
    bool regionSelectionActive = false;

    FrameImageWriter imageSaver;
    // The film that captured frames go to while options.saveAviFrames.
    AviWriter aviWriter;
    // Where settings and the last loaded files are kept; none in tests.
    SettingsStore* settingsStore = nullptr;
    // The stored settings that the last LoadSettings found unusable and
    // ignored; the front ends say so once.
    std::vector<std::string> unusableSettings;
    // The stored memory budget in MB (0: half the physical memory); the
    // command line's -membudget holds for one run without changing it.
    double memoryBudgetMB = 0;
    // The stored choice to keep runs' indexes (KeptIndex); -keepindex asks
    // for one run without changing it.
    bool keepIndex = false;
    // Why a frame of a run streamed from disk could not be read back; empty
    // while every frame could.
    std::string frameReadFailure();
    // That the run is streamed from disk, and how; empty for a run in memory.
    std::string streamingNoteOfRun();
    // Set by a run without a window: called on a pass that a picture needs,
    // to wait for it (showing its progress) rather than draw without it.
    std::function<void(const std::string& what, const FramePass&)> waitForPass;
    // The positions the paths of a run streamed from disk run through.
    PathFrames pathFrames;
    // The simulation's walls, drawn with the particles.
    Walls walls;
    // Why a wall was left out of a picture, as the message line said it; a
    // batch run writes it to its log and clears it.
    std::string wallFailure;
    PathGathering pathGathering;
    // The up axis the user chose in Scene Options (kept in the settings):
    // 0, 1 or 2; -1 lets each run's format decide (z for dumps, y for our
    // own files). -up chooses one for this run alone.
    int chosenUpAxis = -1;
    int upAxisForRun = -1;
    // The user typed a maximum in Scene Options: fresh loads keep the
    // maxima until Auto-Set.
    bool maximaFixed = false;
    // The room a particle of the run takes about its centre.
    double runMargin = 0;
    // Held while a mouse button drags; the window captures the mouse.
    bool dragging = false;
    // The picture's size, as of the last prepared picture.
    int viewWidth = 0;
    int viewHeight = 0;
    // The region dragged out last, in window pixels, for the visibility pass;
    // regionStartX = -1: none (the pass then covers the whole view).
    int regionStartX = -1, regionStartY = -1, regionEndX = 0, regionEndY = 0;
    // What the visibility pass selects and does (the Visibility Selector's
    // settings), and what the last pass found.
    VisibilityOptions visibility;
    VisibilityCounts lastVisibility;
    // Tests set it to stand for a driver with other capabilities than the
    // window's (one without frame buffer objects).
    std::optional<GLCapabilities> visibilityCapabilities;
    // The two scene lights; the renderer draws with them, the positioner
    // moves them and the settings keep them.
    SceneLight lights[2];
    // Keys and positioner drags.
    std::unique_ptr<ViewController> viewController;

private:
    void pickPress(int x, int y);
    void runVisibilityPass();
    void releaseRegion(int x, int y);
    void pollLoad(Clock::time_point now);
    void followStreaming();
    void pollPasses(Clock::time_point now);
    void endPass(PassJob& job);
    void showPassProgress(PassJob& job, Clock::time_point now);
    void followPaths();
    std::vector<int> markedParticles();
    bool pathsFit(int length);
    bool gatherShownFrame(int frame);
    void gatherPaths(int frame, int length);
    void frameFreshRun();
    void chooseUpAxis(bool dumpRun);
    std::optional<RunBox> runBox();
    void addWalls(RunBox& box);
    // A wall left out: on the message line, and kept for a batch run's log.
    void sayWallFailure(const std::string& failure);
    double reachOfRun();
    // Aims the camera at the box's centre, from where it fills most of the
    // picture, with a depth range that clips none of the run.
    void frameBox(const RunBox& box);
    void takeRunMaxima(const std::optional<RunBox>& box);
    void pollDescriptor();
    void followParticle();
    void refreshPanel();
    void hidePanelWhileRecording();
    void loadBandTexture();
    void drawPicture();
    void drawOverlayLayer();
    void captureDrawnFrame();
    void showFilmFailure(const std::string& failure);

    // The save failure last written to standard error.
    std::string lastSaveFailure_;

    // What the view draws with; made by InitGL.
    struct GLParts;
    std::unique_ptr<GLParts, void (*)(GLParts*)> gl{nullptr, nullptr};
};
