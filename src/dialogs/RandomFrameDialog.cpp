/*
 * Replaces the view's particles with a randomly generated frame, whose size and distribution come
 * from the two controls.
 */
#include "dialogs/RandomFrameDialog.h"

#include "data/RandomFrame.h"
#include "dialogs/NumberPrompt.h"
#include "viewer/SceneView.h"

#include <cmath>
#include <string>

RandomFrameDialog::RandomFrameDialog(SceneView& view)
    : DialogModel({
          {.id = kCount, .kind = ControlKind::Edit, .label = "Number of Particles:", .maxLength = kNumberPromptLength},
          {.id = kNormal, .kind = ControlKind::Check, .label = "Normal Distribution"},
      }),
      view_(view)
{
}

bool RandomFrameDialog::onOk()
{
    // Truncated; text that is no number reads 0, and so does a negative count.
    const double count = std::max(0.0, std::trunc(parseNumberPrompt(text(kCount))));
    // The limit is tested while the count is still a double, so an entry such as 1e12 is refused
    // before the cast to int, which could not hold it.
    if (count > kMaxCount) {
        view_.platform.messageBox("Add Random Frame",
                                  "At most " + std::to_string(kMaxCount) + " particles can be generated.");
        return false;
    }
    view_.DropPasses();
    generateRandomFrame(view_.particleSystem, static_cast<int>(count), checked(kNormal));
    view_.playback.currentFrame = 0;
    frameCacheValid = false;
    return true;
}
