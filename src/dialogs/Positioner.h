#pragma once

#include "dialogs/DialogModel.h"

class SceneView;

// "Position Camera/Lights": which handle the mouse moves (the spray cone's
// apex or target, a light) or plain viewing, the camera put at the cone,
// the cone drawn or not and its angle. Modeless; every control acts at once.
class Positioner : public DialogModel {
public:
    static constexpr int kConePosition = 1045, kConeTarget = 1046, kLight1 = 1047, kLight2 = 1048, kViewing = 1051;
    static constexpr int kForceCamera = 1049, kDrawCone = 1016, kConeAngle = 1056, kSetConeAngle = 1027;

    explicit Positioner(SceneView& view);

    std::string title() const override { return "Position Camera/Lights"; }
    bool modeless() const override { return true; }
    // The radio of the view's mode, the cone's switch and angle.
    void init() override;
    void onControl(int id) override;
    // The view's mode and the cone's switch, changed by keys in the view.
    bool follow() override;

private:
    int modeRadio() const;
    void showMode();

    SceneView& view_;
};
