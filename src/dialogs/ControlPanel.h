#pragma once

#include "viewer/PlaybackPanel.h"

#include <string>

class SceneView;

// The modeless playback panel's values and rules. The toolkit's dialog
// shows these values, forwards its controls here by id, and reads the
// values back after each call. The view owns the panel, as its
// PlaybackPanel, since the panel works on the view and must not outlive it.
class ControlPanel : public PlaybackPanel {
public:
    enum Control {
        kStart = 1000,
        kForward = 1001,
        kLast = 1002,
        kBack = 1003,
        kFirst = 1004,
        kPositionSlider = 1005,
        kSpeedSlider = 1006,
        kSpeedText = 1007,
        kPositionText = 1008,
        kMarkParticle = 1009,
        kSaveFrame = 1011,
        kReverse = 1016,
        kRepeat = 1017,
    };

    // The values of a freshly created panel.
    explicit ControlPanel(SceneView& view);

    // False for an id that is not a control of that kind.
    bool onButton(int id);
    bool onCheck(int id, bool checked);
    bool onSlider(int id, int position);
    // The texts and the position slider from the view; only while live.
    void refresh() override;

    // 0 is unlimited, p is 100 - p frames a second.
    int speedPosition = 0;
    int positionMax = 100;
    int position = 100;
    std::string speedText;
    std::string positionText;
    std::string startText;
    bool reverseChecked = false;
    bool repeatChecked = false;

private:
    SceneView& view_;
};
