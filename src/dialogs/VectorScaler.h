#pragma once

#include "dialogs/DialogModel.h"

class SceneView;

// "Vector Length Resizer": sliders that scale the three vector lengths
// (0.25 to 1.75 times) and move the path length (-49 to +50 frames) from
// the values at the start of each drag; a released slider returns to its
// centre, so drags multiply. The view redraws under the dialog as a slider
// moves, and playback pauses while the dialog is open.
class VectorScaler : public DialogModel {
public:
    enum Control {
        kTrans = 1108,
        kRot = 1109,
        kField = 1110,
        kPath = 1111,
        kTransText = 1054,
        kRotText = 1055,
        kFieldText = 1056,
        kPathText = 1057,
    };
    static constexpr int kVectorCentre = 250;
    static constexpr int kPathCentre = 50;

    explicit VectorScaler(SceneView& view);

    std::string title() const override { return "Vector Length Resizer"; }
    bool hasCancel() const override { return false; }
    // Takes the current values as the bases and pauses playback.
    void init() override;
    void onControl(int id) override;
    void onSliderReleased(int id) override;
    void onClosed() override;

private:
    void showValues();

    SceneView& view_;
    float bases_[3] = {};
    int pathBase_ = 0;
    bool resumePlayback_ = false;
};
