#pragma once

#include "dialogs/DialogModel.h"

class SceneView;

// "Surface Map Options": how surface-map values become colours (linear,
// logarithmic or square root) and the value at the top of the gradient.
class SurfaceMapDialog : public DialogModel {
public:
    enum Control {
        kLinear = 1051,
        kLogarithmic = 1090,
        kSquareRoot = 1091,
        kMaximum = 1089,
    };

    explicit SurfaceMapDialog(SceneView& view);

    std::string title() const override { return "Surface Map Options"; }
    void init() override;
    // The maximum as typed, without a range test; the scale only when one
    // of the three is chosen.
    bool onOk() override;

private:
    SceneView& view_;
};
