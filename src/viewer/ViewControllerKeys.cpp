#include "analysis/ColorPattern.h"
#include "analysis/VolumeData.h"
#include "render/RenderSettings.h"
#include "viewer/KeyCodes.h"
#include "viewer/SceneView.h"
#include "viewer/ViewController.h"

#include <numbers>

namespace {

// Menu commands that keys share.
constexpr int kMarkForTracking = 137;
constexpr int kMarkById = 32844;
constexpr int kFollowParticle = 32793;
constexpr int kAutoSetSceneOptions = 32852;
constexpr int kUseSphereShader = 32859;
constexpr int kClearColorMaps = 179;
constexpr int kEditGradient = 32832;

constexpr double kKeyStep = std::numbers::pi / 90;

// Letters are looked up in lower case; other codes as they are, so that
// keypad and function keys whose codes equal a lower-case letter act like it.
int foldLetter(int code)
{
    return code >= 'A' && code <= 'Z' ? code + 32 : code;
}

}  // namespace

bool ViewController::KeyDown(int code)
{
    if (cameraKey(code))
        return code == Key::F5;
    return commandKey(foldLetter(code));
}

bool ViewController::cameraKey(int code)
{
    OrbitCamera& camera = view_.camera;
    // Recorded films advance at a fixed rate, so the fly-over takes a fixed number of pictures.
    int rate = view_.options.recordFrames ? 30 : static_cast<int>(view_.playback.fps);
    switch (code) {
    case Key::PageUp: ++view_.spinRate; break;
    case Key::PageDown: --view_.spinRate; break;
    case Key::Home: view_.spinRate = 0; break;
    case Key::Left: camera.StartSpin(-kKeyStep); break;
    case Key::Right: camera.StartSpin(kKeyStep); break;
    case Key::Up: camera.StartTilt(kKeyStep); break;
    case Key::Down: camera.StartTilt(-kKeyStep); break;
    case Key::NumpadAdd:
    case Key::Equals: camera.StartZoom(0.98); break;
    case Key::NumpadSubtract:
    case Key::Minus: camera.StartZoom(1.02); break;
    case Key::F2: camera.StartViewAlongAxis(0, rate); break;
    case Key::F3: camera.StartViewAlongAxis(1, rate); break;
    case Key::F4: camera.StartViewAlongAxis(2, rate); break;
    case Key::F5: toggleOption(kUseTextures); break;
    case Key::Semicolon:
        SetInteractionMode(ModeSelectRegion);
        view_.ShowMessage("Select region for marking.");
        break;
    default: return false;
    }
    return true;
}

// Codes with no entry count as handled; the key of the volume set-up, not
// built yet, does not.
bool ViewController::commandKey(int code)
{
    switch (code) {
    case Key::Escape: escape(); break;
    case '1':
    case '2':
    case '3':
    case '4':
    case '5': geometryQuality = code - '1'; break;
    case '6': view_.OnCommand(kUseSphereShader); break;
    case '7': view_.platform.showDialog(DialogId::VolumeOptions, true); break;
    case '8':
        view_.OnCommand(kClearColorMaps);
        currentVolume().additiveBlend = !currentVolume().additiveBlend;
        break;
    case '0': colorGrid(); break;
    case '9': colorSplit(); break;
    case 'e': view_.OnCommand(kEditGradient); break;
    case 'a': view_.OnCommand(kAutoSetSceneOptions); break;
    case 'b': panelKey(&SceneView::LastFrame); break;
    case 'c': panelKey(&SceneView::StartStop); break;
    case 'f': view_.OnCommand(kFollowParticle); break;
    case 'g': nextSurfaceMapScale(); break;
    case 'h': view_.interactionMode = ModePickHide; break;
    case 'i': view_.OnCommand(kMarkById); break;
    case 'l': toggleOption(kUseLighting); break;
    case 'o': SetDrawCameraCone(!renderSettings.drawCameraCone); break;
    case 'p': view_.OnCommand(kMarkForTracking); break;
    case 's': view_.saveFrameRequest = true; break;
    case 't': toggleOption(kUseTextures); break;
    case 'u': view_.particleSystem.clearMarks(); break;
    case 'v': panelKey(&SceneView::StepForward); break;
    case 'x': panelKey(&SceneView::StepBack); break;
    case 'z': panelKey(&SceneView::FirstFrame); break;
    case Key::Comma: view_.TerminateFileProcesses(); break;
    case Key::Period: view_.regionSelectionActive = !view_.regionSelectionActive; break;
    case Key::Slash: view_.particleSystem.invertMarks(); break;
    default: break;
    }
    return true;
}

// Lines along z through a 0.1 grid of x and y, blue on white.
void ViewController::colorGrid()
{
    applyColorGrid(view_.particleSystem, view_.playback.currentFrame, 0.1, 0.1, 2, {0, 0, 1}, {1, 1, 1});
}

// Red beyond the plane x = 0, blue on it and before it.
void ViewController::colorSplit()
{
    applyColorSplit(view_.particleSystem, view_.playback.currentFrame, 0, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
}

void ViewController::escape()
{
    view_.CancelPasses();
    view_.platform.leaveFullScreen();
    view_.camera.orbit = true;
    view_.marks.pickForFollow = false;
    SetInteractionMode(ModeNavigate);
    if (view_.options.recordFrames && !view_.playback.paused)
        view_.playback.paused = true;
}

void ViewController::nextSurfaceMapScale()
{
    static const char* const kMessages[3] = {"Linear Scale.", "Log Scale.", "Quadratic Scale."};
    renderSettings.surfaceMapScale = (renderSettings.surfaceMapScale + 1) % 3;
    frameCacheValid = false;
    view_.ShowMessage(kMessages[renderSettings.surfaceMapScale]);
}

// What the panel's buttons do; like them, the keys do nothing while there is
// no panel.
void ViewController::panelKey(void (SceneView::*button)())
{
    if (view_.controlDialog)
        (view_.*button)();
}

void ViewController::toggleOption(int option)
{
    view_.particleSystem.setOption(option, !view_.particleSystem.getOption(option));
}
