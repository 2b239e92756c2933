/*
 * Moves playback by signed steps and then refreshes the panel. Single steps pause playback first;
 * jumps to either end pass the whole frame count as the step, whatever frame is shown.
 */
#include "viewer/SceneView.h"

void SceneView::FirstFrame()
{
    StepFrame(-particleSystem.frameCount());
    refreshPanel();
}

void SceneView::StepBack()
{
    playback.paused = true;
    StepFrame(-1);
    refreshPanel();
}

void SceneView::StartStop()
{
    playback.paused = !playback.paused;
    if (options.recordFrames)
        ShowMessage("Press 'ESC' or 'C' to halt recording.");
    refreshPanel();
}

void SceneView::StepForward()
{
    playback.paused = true;
    StepFrame(1);
    refreshPanel();
}

void SceneView::LastFrame()
{
    StepFrame(particleSystem.frameCount());
    refreshPanel();
}
