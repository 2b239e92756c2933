/*
 * Carries one tick from the prepared scene to a finished picture and keeps the OpenGL objects this
 * needs in GLParts, which InitGL() has to create before anything can be drawn. DrawScene() sets
 * the order: PrepareScene() decides whether a picture is due, a waiting region selection runs,
 * drawPicture() renders, the result is captured, and the overlay goes on top. RenderOffscreen()
 * reuses drawPicture() for a picture of its own size, and PickParticle() looks through the camera
 * that drawPicture() stored. The settings are loaded during set-up and saved through the same
 * store.
 */
#include <GL/glew.h>

#include "viewer/SceneView.h"

#include "data/KeptIndex.h"
#include "data/MemoryBudget.h"
#include "output/FrameCapture.h"
#include "output/OffscreenRender.h"
#include "platform/ProgramFolder.h"
#include "render/GLFont.h"
#include "render/GLListBackend.h"
#include "render/GLWindow.h"
#include "render/MarkerCrossLists.h"
#include "render/Overlay.h"
#include "render/PictureLabels.h"
#include "render/RenderSettings.h"
#include "render/SceneRenderer.h"
#include "render/ShapeLibrary.h"
#include "render/TextLines.h"
#include "viewer/Settings.h"
#include "viewer/ViewController.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>

// Member order matters: library is built on the address of lists and labels on font, so each must
// be declared after what it uses. Destruction runs in reverse, after the destructor's body has
// made the context current.
struct SceneView::GLParts {
    GLParts(GLWindow& w, GLSurface& surface, SceneView& view)
        : window(w), lists(surface), library(&lists), renderer(view.particleSystem)
    {
    }
    // Everything below goes with the context current.
    ~GLParts() { lists.makeCurrent(); }
    // A copied library would still point to the lists of the object it was copied from.
    GLParts(const GLParts&) = delete;
    GLParts& operator=(const GLParts&) = delete;

    GLWindow& window;
    GLListBackend lists;
    ShapeLibrary library;
    SceneRenderer renderer;
    GLFont font;
    TextLines labels{font};
    Texture bandTexture = makeTexture();
    MarkerCrossLists crosses;
    PictureLabels pictureLabels;
    // The camera of the picture last drawn: what a pick looks through.
    std::optional<CameraView> lastView;
};

void SceneView::InitGL(GLWindow& window, GLSurface& surface)
{
    camera.SetViewDefaults();
    // The deleter is written here because GLParts is a complete type only in this file.
    gl = {new GLParts(window, surface, *this), [](GLParts* parts) { delete parts; }};
    gl->renderer.initGLState();
    // The renderer gets the address of pathFrames, not a copy, so what followPaths() gathers
    // before a picture is there when it is drawn.
    gl->renderer.drawer().usePathFrames(&pathFrames);
    gl->renderer.walls = &walls;
    loadBandTexture();
    // Defaults go in before LoadSettings(), which is handed renderSettings and the camera; set
    // afterwards, they would overwrite the stored values.
    renderSettings.vectors.transVelocityLength = 0.01f;
    LoadSettings();
    frameCacheValid = false;
    particleSystem.setOption(kUseLighting, 1);
    particleSystem.setOption(kUseTextures, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The window's own set-up may have built it already.
    if (window.fontListBase() == 0)
        window.BuildBitmapFont(20);
    // Points into GLParts, so it is valid only as long as gl holds this object.
    shapeLibrary = &gl->library;
    gl->renderer.selection().setShapeLibrary(&gl->library);
    std::string error;
    if (!gl->font.create("Courier New", 20, false, error))
        window.showMessage(error);
    // Filters apply to the texture bound at this moment, which is the band only while nothing
    // since loadBandTexture() has bound another.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    RequestRedraw();
    playback.fpsText = "FPS";
    playback.fps = 0.0;
}

// The band is one of the program's files, found wherever it was started from.
void SceneView::loadBandTexture()
{
    gl->window.LoadBitmapTexture(resourcePath("band.bmp").string(), gl->bandTexture.get());
    glBindTexture(GL_TEXTURE_2D, gl->bandTexture.get());
}

// Returns false only when PrepareScene() finds no picture due. While drawing is suspended it
// returns before PrepareScene(), so jobs are not polled and playback does not advance.
bool SceneView::DrawScene()
{
    if (options.suspendDrawing) {
        refreshPanel();
        return true;
    }
    GLWindow& window = gl->window;
    // A redraw the window asks for counts as requested, so AdvanceFrame() lets it through even
    // when it is too soon for the next frame.
    redrawRequested = redrawRequested || window.drawing;
    if (!PrepareScene(Clock::now(), window.clientWidth, window.clientHeight))
        return false;
    if (regionSelectionActive)
        runVisibilityPass();
    drawPicture();
    // Captured before the overlay is drawn, so status text, frame rate and the region rectangle
    // stay out of saved frames.
    captureDrawnFrame();
    drawOverlayLayer();
    window.drawing = false;
    return true;
}

// Said, not swallowed: a recording into a folder that is gone, or a film
// that cannot be written, would otherwise lose every frame without a word.
void SceneView::captureDrawnFrame()
{
    // captureFrame() works on this copy of the switches; only the save request is taken back from
    // it, and due remembers what that was beforehand.
    CaptureFlags flags{saveFrameRequest, options.saveImageFiles, options.saveAviFrames};
    const bool due = saveFrameRequest;
    CaptureFailures failures = captureFrame(flags, imageSaver, aviWriter);
    saveFrameRequest = flags.saveFrameRequest;
    // Only a save that was due and went through clears the last failure; a tick that saves nothing
    // leaves it standing.
    if (due && failures.none())
        lastSaveFailure_.clear();
    if (!failures.image.empty())
        ShowSaveFailure(failures.image);
    if (!failures.film.empty())
        showFilmFailure(failures.film);
}

// Cancel in the codec chooser stops the recording, or the chooser would be
// asked again for every frame played.
void SceneView::showFilmFailure(const std::string& failure)
{
    if (!aviWriter.codecRefused()) {
        ShowSaveFailure(failure);
        return;
    }
    options.saveAviFrames = false;
    ShowMessage("Film recording stopped: no codec was chosen (Edit > Image Saving Options starts it again).");
}

void SceneView::drawPicture()
{
    std::copy(std::begin(lights), std::end(lights), std::begin(gl->renderer.lights));
    // Cleared for every picture, so the handle disappears with the first one drawn outside the
    // positioner modes.
    gl->renderer.positionerHandle.reset();
    if (isPositionerMode(interactionMode))
        gl->renderer.positionerHandle = viewController->handleMarker;
    gl->lastView = camera.PrepareView();
    gl->renderer.drawFrame(playback.currentFrame, true, *gl->lastView);
    // The size is read back from OpenGL rather than from the window, because RenderOffscreen()
    // also draws through here with its own width and height.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    gl->pictureLabels.draw(
        labelContent(particleSystem, playback.currentFrame, renderSettings.drawLegend, renderSettings.drawTimeLabel),
        viewport[2], viewport[3]);
    // A volume this OpenGL cannot hold is switched off and said once, as is a wall that cannot be read.
    if (std::string failure = gl->renderer.volume().takeFailure(); !failure.empty())
        ShowMessage(failure);
    sayWallFailure(gl->renderer.takeWallFailure());
}

// Returns the particle's index, or -1 when there is no context to pick in. markValue is the state
// the hit is to get, kMarked or kHidden from the mouse handlers. The cached frame is dropped after
// a miss too.
int SceneView::PickParticle(int x, int y, int markValue)
{
    if (!gl || !gl->lists.makeCurrent())
        return -1;
    // Before the first picture: the camera as the next picture would show it.
    CameraView view = gl->lastView ? *gl->lastView : OrbitCamera(camera).PrepareView();
    int index = gl->renderer.PickParticle(playback.currentFrame, view, x, y, gl->window.clientWidth,
                                          gl->window.clientHeight, markValue);
    frameCacheValid = false;
    RequestRedraw();
    return index;
}

// The region selection, run before the ordinary picture of this
// tick, over the stored rectangle or the whole view; the rectangle is
// forgotten afterwards.
void SceneView::runVisibilityPass()
{
    // Cleared first, so one request gives one pass even when the selection turns out to be
    // unsupported.
    regionSelectionActive = false;
    PixelRegion region;
    if (regionStartX != -1)
        region = regionBetween(regionStartX, regionStartY, regionEndX, regionEndY);
    regionStartX = regionStartY = -1;
    // Capabilities set on the view take precedence over those the window reports.
    const GLCapabilities& capabilities = visibilityCapabilities ? *visibilityCapabilities : gl->window.capabilities();
    // The view is prepared on a copy, because drawPicture() prepares the real camera later in the
    // same tick and must find it unchanged.
    OrbitCamera still = camera;
    lastVisibility = gl->renderer.selection().select(particleSystem, playback.currentFrame,
                                                     still.PrepareView().matrices, gl->window.clientWidth,
                                                     gl->window.clientHeight, region, visibility, capabilities);
    if (!lastVisibility.supported)
        platform.messageBox("Granulux", "Visibility selection unsupported: no frame buffer objects.");
    frameCacheValid = false;
}

// Loads into the same texture object the band uses, so the renderer needs no new name. On failure
// it returns false before any texture parameter is touched or a redraw requested.
bool SceneView::LoadTextureMap(const std::string& path)
{
    if (!gl || !gl->window.LoadBitmapTexture(path, gl->bandTexture.get()))
        return false;
    glBindTexture(GL_TEXTURE_2D, gl->bandTexture.get());
    // Clamping keeps linear filtering at one end of the band from blending in colours from the
    // other end.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    frameCacheValid = false;
    RequestRedraw();
    return true;
}

bool SceneView::RenderOffscreen(int width, int height, int samples)
{
    if (!gl)
        return false;
    // A local copy that is not written back, so the capture here does not use up a save request
    // waiting for the window's own picture.
    CaptureFlags flags{saveFrameRequest, options.saveImageFiles, options.saveAviFrames};
    OffscreenView target{camera.aspect, [this] { drawPicture(); }, flags, imageSaver,
                         aviWriter,     gl->window.capabilities()};
    std::string error;
    bool done = renderOffscreen(target, width, height, samples, error);
    if (!target.filmFailure.empty())
        showFilmFailure(target.filmFailure);
    // drawPicture() has replaced lastView with the off-screen camera; the window's next picture
    // sets it again for picking.
    RequestRedraw();
    return done;
}

void SceneView::LoadSettings()
{
    if (!settingsStore)
        return;
    // This list and the one in SaveSettings() name the same values in the same order; a setting
    // added to one belongs in the other.
    unusableSettings = loadSettings(*settingsStore,
                                    {camera, renderSettings, lights[0], lights[1], options.showFps, memoryBudgetMB,
                                     keepIndex, chosenUpAxis, maximaFixed});
    // The loaded numbers take effect only once they are passed on to MemoryBudget and KeptIndex.
    MemoryBudget::setBytes(MemoryBudget::fromMegabytes(memoryBudgetMB));
    KeptIndex::setWanted(keepIndex);
}

// False without a store; otherwise the result is that of the flush, not of the writing before it.
bool SceneView::SaveSettings()
{
    if (!settingsStore)
        return false;
    saveSettings(*settingsStore,
                 {camera, renderSettings, lights[0], lights[1], options.showFps, memoryBudgetMB, keepIndex,
                  chosenUpAxis, maximaFixed});
    return settingsStore->flush();
}

void SceneView::drawOverlayLayer()
{
    OverlayState state;
    state.showOverlay = showOverlay;
    state.showFrameInfo = options.showFrameInfo;
    state.showFps = options.showFps;
    state.frame = playback.currentFrame;
    state.fpsText = playback.fpsText;
    state.status = status.text;
    state.spinRate = spinRate;
    state.markedParticles = &marks.markedParticles;
    // A dragStartX of -1 means no region was started, so the rectangle shows only between the
    // press and its release.
    state.regionDrag = interactionMode == ModeSelectRegion && dragging && viewController->dragStartX != -1;
    state.regionStartX = viewController->dragStartX;
    state.regionStartY = viewController->dragStartY;
    state.regionEndX = regionEndX;
    state.regionEndY = regionEndY;
    drawOverlay(gl->window, gl->font, gl->labels, particleSystem, state);
}
