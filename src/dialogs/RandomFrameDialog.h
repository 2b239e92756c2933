#pragma once

#include "dialogs/DialogModel.h"

class SceneView;

// "Add Random Frame": a benchmark frame of as many random particles as
// asked, spread evenly over a unit cube or normally about the origin. It
// replaces the loaded data.
class RandomFrameDialog : public DialogModel {
public:
    static constexpr int kCount = 1057, kNormal = 1058;
    // More would not fit the memory of the machines this runs on.
    static constexpr int kMaxCount = 50'000'000;

    explicit RandomFrameDialog(SceneView& view);

    std::string title() const override { return "Add Random Frame"; }
    // Refuses a count beyond kMaxCount with a message; the dialog stays.
    bool onOk() override;

private:
    SceneView& view_;
};
