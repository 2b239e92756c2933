#pragma once

#include "data/Vec3.h"
#include "dialogs/DialogModel.h"

class SceneView;

// "Add Color Pattern" as a grid (spacing across the chosen axis) or a split
// (origin of the splitting plane), with its two colours; OK paints the
// particles of the current frame.
class DialogSplit : public DialogModel {
public:
    enum class Pattern { Split, Grid };
    static constexpr int kAxisX = 1147, kAxisY = 1148, kAxisZ = 1149;
    static constexpr int kFirst = 1144, kSecond = 1145, kThird = 1146;
    static constexpr int kPickColor1 = 1150, kPickColor2 = 1151;

    DialogSplit(SceneView& view, Pattern pattern);

    std::string title() const override { return "Add Color Pattern"; }
    void init() override;
    void onControl(int id) override;
    // Stays open while no axis is chosen.
    bool onOk() override;

    Vec3 color1;
    Vec3 color2;

private:
    int axis() const;

    SceneView& view_;
    Pattern pattern_;
};
