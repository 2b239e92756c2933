#include "viewer/SceneView.h"

#include "viewer/PlaybackPanel.h"

#include <cstdio>
#include <mutex>

bool SceneView::AdvanceFrame()
{
    if (minFramePeriod != 0.0) {
        double elapsed = std::chrono::duration<double>(tickTime - lastTickTime).count();
        // Too soon for the next frame: only a requested redraw is drawn.
        if (elapsed < minFramePeriod) {
            if (!redrawRequested)
                refreshPanel();
            return redrawRequested;
        }
    }
    bool saving = options.recordFrames;
    if (!paused) {
        currentFrame += options.reversePlay ? -1 : 1;
        saveFrameRequest = saveFrameRequest || saving;
    }
    int last = particleSystem.frameCount() - 1;
    // A wrapped or held frame is not saved again.
    if (currentFrame > last) {
        currentFrame = options.repeatPlay ? 0 : last;
        saveFrameRequest = saveFrameRequest && !saving;
    }
    if (currentFrame < 0) {
        currentFrame = options.repeatPlay ? last : 0;
        saveFrameRequest = saveFrameRequest && !saving;
    }
    return true;
}

void SceneView::StepFrame(int n)
{
    currentFrame += n;
    if (currentFrame < 0)
        currentFrame = 0;
    if (currentFrame >= particleSystem.frameCount())
        currentFrame = particleSystem.frameCount() - 1;
}

void SceneView::SetFrame(int i)
{
    currentFrame = i;
    if (currentFrame >= particleSystem.frameCount())
        currentFrame = particleSystem.frameCount() - 1;
}

void SceneView::SetMaxSpeed(double v)
{
    minFramePeriod = v == 100.0 ? 0.0 : 1.0 / v;
}

bool SceneView::PrepareScene(Clock::time_point now, int width, int height)
{
    tickTime = now;
    PollJobs(now);
    if (!AdvanceFrame())
        return false;
    redrawRequested = false;
    measureDrawingRate();
    lastTickTime = tickTime;
    if (spinRate != 0) {
        camera.azimuth += spinRate * 0.0025;
        saveFrameRequest = saveFrameRequest || options.recordFrames;
    }
    // Camera flights are recorded picture by picture.
    if (camera.stepsLeft > 0 && options.recordFrames)
        saveFrameRequest = true;
    if (width > 0 && height > 0)
        camera.aspect = static_cast<double>(width) / height;
    followParticle();
    hidePanelWhileRecording();
    return true;
}

// The rate over the last pictures; its text changes at most once a second.
void SceneView::measureDrawingRate()
{
    fpsWindow.push_back(tickTime);
    if (fpsWindow.size() > kFpsWindow)
        fpsWindow.pop_front();
    double span = std::chrono::duration<double>(fpsWindow.back() - fpsWindow.front()).count();
    fps = fpsWindow.size() >= 2 && span > 0.0 ? fpsWindow.size() / span : 0.0;
    if (tickTime - lastFpsTime >= std::chrono::seconds(1)) {
        char text[64];
        std::snprintf(text, sizeof text, "%03.2f FPS", fps);
        fpsText = text;
        lastFpsTime = tickTime;
    }
}

void SceneView::followParticle()
{
    if (followIndex == -1)
        return;
    // The loader may be adding frames meanwhile.
    std::lock_guard<DataLock> hold(dataLock);
    if (followIndex >= particleSystem.particleCount() || currentFrame < 0 ||
        currentFrame >= particleSystem.frameCount())
        return;
    Vec3 p = particleSystem.record(followIndex).position(currentFrame);
    camera.SetTarget(p.x, p.y, p.z);
}

void SceneView::refreshPanel()
{
    if (controlDialog)
        controlDialog->refresh();
}

// So that the panel cannot appear in saved frames.
void SceneView::hidePanelWhileRecording()
{
    if (!controlDialog)
        return;
    if (options.recordFrames && (saveFrameRequest || !paused)) {
        panelHiddenForRecording = true;
        controlDialogLive = false;
        platform.showDialog(DialogId::Control, false);
        return;
    }
    if (panelHiddenForRecording) {
        panelHiddenForRecording = false;
        controlDialogLive = true;
        platform.showDialog(DialogId::Control, true);
    }
    controlDialog->refresh();
}
