#pragma once

#include "dialogs/DialogModel.h"

class SceneView;

// "Wall Options": the walls' colour (the colour chooser), their opacity,
// hiding them, their triangles' edges, and closing them all; each taken at once, so the view shows
// it under the dialog. There is no Cancel: what was chosen stays.
class WallOptionsDialog : public DialogModel {
public:
    enum Control {
        kOpen = 1201,
        kColour = 1202,
        kOpacity = 1203,
        kHide = 1204,
        kCloseAll = 1205,
        kEdges = 1206,
    };

    explicit WallOptionsDialog(SceneView& view);

    std::string title() const override { return "Wall Options"; }
    bool hasCancel() const override { return false; }
    void init() override;
    void onControl(int id) override;

private:
    void showWalls();
    void redraw();

    SceneView& view_;
};
