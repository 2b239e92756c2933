#include "viewer/SceneView.h"

#include "viewer/PlaybackPanel.h"

#include <cstdio>
#include <mutex>

bool SceneView::AdvanceFrame()
{
    // Too soon for the next frame: only a requested redraw is drawn.
    if (playback.tooSoon()) {
        if (!redrawRequested)
            refreshPanel();
        return redrawRequested;
    }
    bool saving = options.recordFrames;
    if (!playback.paused) {
        playback.currentFrame += options.reversePlay ? -1 : 1;
        saveFrameRequest = saveFrameRequest || saving;
    }
    int last = particleSystem.frameCount() - 1;
    // A wrapped or held frame is not saved again.
    if (playback.currentFrame > last) {
        playback.currentFrame = options.repeatPlay ? 0 : last;
        saveFrameRequest = saveFrameRequest && !saving;
    }
    if (playback.currentFrame < 0) {
        playback.currentFrame = options.repeatPlay ? last : 0;
        saveFrameRequest = saveFrameRequest && !saving;
    }
    return true;
}

void SceneView::StepFrame(int n)
{
    playback.currentFrame += n;
    if (playback.currentFrame < 0)
        playback.currentFrame = 0;
    if (playback.currentFrame >= particleSystem.frameCount())
        playback.currentFrame = particleSystem.frameCount() - 1;
}

void SceneView::SetFrame(int i)
{
    playback.currentFrame = i;
    if (playback.currentFrame >= particleSystem.frameCount())
        playback.currentFrame = particleSystem.frameCount() - 1;
}

void SceneView::SetMaxSpeed(double v)
{
    playback.setMaxSpeed(v);
}

bool SceneView::PrepareScene(Clock::time_point now, int width, int height)
{
    playback.tickTime = now;
    // Before the jobs: a fresh run's first frame is judged in this shape.
    if (width > 0 && height > 0) {
        camera.aspect = static_cast<double>(width) / height;
        // The Positioner's drags scale by the picture's width.
        viewWidth = width;
        viewHeight = height;
    }
    PollJobs(now);
    camera.dataReach = reachOfRun();
    if (!AdvanceFrame())
        return false;
    followStreaming();
    followPaths();
    redrawRequested = false;
    playback.measureDrawingRate();
    playback.lastTickTime = playback.tickTime;
    if (spinRate != 0) {
        camera.azimuth += spinRate * 0.0025;
        saveFrameRequest = saveFrameRequest || options.recordFrames;
    }
    // Camera flights are recorded picture by picture.
    if (camera.stepsLeft > 0 && options.recordFrames)
        saveFrameRequest = true;
    followParticle();
    hidePanelWhileRecording();
    return true;
}

void SceneView::followParticle()
{
    if (marks.followIndex == -1)
        return;
    // The loader may be adding frames meanwhile.
    std::lock_guard<DataLock> hold(dataLock);
    if (marks.followIndex >= particleSystem.particleCount() || playback.currentFrame < 0 ||
        playback.currentFrame >= particleSystem.frameCount())
        return;
    // A particle not in this frame leaves the camera where it was.
    if (!particleSystem.present(marks.followIndex, playback.currentFrame))
        return;
    Vec3 p = particleSystem.record(marks.followIndex).position(playback.currentFrame);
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
    if (options.recordFrames && (saveFrameRequest || !playback.paused)) {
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
