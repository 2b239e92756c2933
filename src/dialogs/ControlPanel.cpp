/*
 * Turns the panel's buttons, boxes and sliders into calls and flags on the view, then works out
 * the shown texts and positions from the view again. Each handler calls refresh after an id it
 * accepts, so that the values read back include the change. An id it does not know returns false
 * and changes nothing.
 */
#include "dialogs/ControlPanel.h"

#include "viewer/SceneView.h"

#include <algorithm>
#include <cstdio>

namespace {

// The interaction mode that marks the next picked particle.
constexpr int kModePickMark = 4;

}  // namespace

ControlPanel::ControlPanel(SceneView& view) : view_(view)
{
    refresh();
    // refresh does not touch the two boxes, so they are taken from the options here.
    reverseChecked = view.options.reversePlay;
    repeatChecked = view.options.repeatPlay;
}

bool ControlPanel::onButton(int id)
{
    switch (id) {
    case kFirst: view_.FirstFrame(); break;
    case kBack: view_.StepBack(); break;
    case kStart: view_.StartStop(); break;
    case kForward: view_.StepForward(); break;
    case kLast: view_.LastFrame(); break;
    case kMarkParticle: view_.interactionMode = kModePickMark; break;
    case kSaveFrame: view_.saveFrameRequest = true; break;
    default: return false;
    }
    refresh();
    return true;
}

bool ControlPanel::onCheck(int id, bool checked)
{
    if (id == kReverse)
        view_.options.reversePlay = reverseChecked = checked;
    else if (id == kRepeat)
        view_.options.repeatPlay = repeatChecked = checked;
    else
        return false;
    refresh();
    return true;
}

bool ControlPanel::onSlider(int id, int value)
{
    if (id == kSpeedSlider) {
        speedPosition = std::clamp(value, 0, 99);
        // The slider runs backwards: position 70 passes 30 and reads "30 frames/second", while
        // position 0 passes 100 and reads "Unlimited".
        view_.SetMaxSpeed(100 - speedPosition);
    } else if (id == kPositionSlider) {
        view_.SetFrame(value);
    } else {
        return false;
    }
    refresh();
    return true;
}

void ControlPanel::refresh()
{
    if (!view_.controlDialogLive)
        return;
    char text[64];
    if (speedPosition == 0) {
        speedText = "Unlimited";
    } else {
        std::snprintf(text, sizeof text, "%d frames/second", 100 - speedPosition);
        speedText = text;
    }
    int frames = view_.particleSystem.frameCount();
    // Counted from 1, as the saved images are.
    std::snprintf(text, sizeof text, "Frame %d/%d", frames > 0 ? view_.playback.currentFrame + 1 : 0, frames);
    positionText = text;
    // The slider counts from 0, unlike the text: the fifth of 20 frames reads "Frame 5/20" and
    // stands at 4 of 19.
    positionMax = frames - 1;
    position = view_.playback.currentFrame;
    // recordFrames changes the caption only while paused; during play it is "Stop" either way.
    if (!view_.playback.paused)
        startText = "Stop";
    else
        startText = view_.options.recordFrames ? "Record" : "Start";
}
