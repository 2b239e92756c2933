#pragma once

#include "dialogs/DialogModel.h"

class SceneView;

// "Visibility Selector": what the region and whole-view passes select
// (visible or occluded particles) and do to them (hide, mark, forbid
// transparency), and the buttons that start them. Modeless; every control
// acts at once on the view.
class VisibilitySelector : public DialogModel {
public:
    static constexpr int kHide = 1113, kMark = 1114, kFlagOpaque = 1115;
    static constexpr int kVisible = 1052, kOccluded = 1053;
    static constexpr int kEntireView = 1116, kRegion = 1119, kInvert = 1117, kReset = 1118, kHelp = 1112;

    explicit VisibilitySelector(SceneView& view);

    std::string title() const override { return "Visibility Selector"; }
    bool modeless() const override { return true; }
    // The check boxes and radios from the view's settings.
    void init() override;
    void onControl(int id) override;

private:
    SceneView& view_;
};
