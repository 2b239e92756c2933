#pragma once

#include "dialogs/DialogModel.h"

class SceneView;

// "Set Interface Colors": the background, marking, overlay text and path
// colours, each chosen with the colour chooser and taken at once (the view
// shows it under the dialog); the mark colour switch is taken on OK. There
// is no Cancel: what was chosen stays.
class InterfaceColorDialog : public DialogModel {
public:
    enum Control {
        kBackground = 1138,
        kMarkColor = 1139,
        kDisableMarkColor = 1016,
        kTextColor = 1140,
        kPathStart = 1142,
        kPathEnd = 1143,
    };

    explicit InterfaceColorDialog(SceneView& view);

    std::string title() const override { return "Set Interface Colors"; }
    bool hasCancel() const override { return false; }
    void init() override;
    void onControl(int id) override;
    bool onOk() override;

private:
    SceneView& view_;
};
