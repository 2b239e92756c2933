#pragma once

#include "dialogs/DialogModel.h"

class SceneView;

// "Create Analysis Graph": a particle's id (the last marked one at first)
// and one of nine quantities; OK opens a graph window with that particle's
// history, empty when there is no such particle.
class DialogAnalyze : public DialogModel {
public:
    static constexpr int kParticleId = 1126;
    // The radios of quantities 0..8 in order.
    static constexpr int kQuantities[9] = {1051, 1052, 1053, 1119, 1120, 1121, 1122, 1123, 1124};

    explicit DialogAnalyze(SceneView& view);

    std::string title() const override { return "Create Analysis Graph"; }
    void init() override;
    bool onOk() override;

    // Window size and text height of a particle's graph.
    static constexpr int kWidth = 450, kHeight = 350;
    static constexpr double kTextHeight = 0.042;

private:
    int quantity() const;

    SceneView& view_;
};
