#pragma once

#include "dialogs/DialogModel.h"

class SceneView;

// "Set Bounds": the box outside which particles are not drawn (or drawn
// transparently), axis by axis. An enabled axis whose maximum is below its
// minimum is left as it was.
class BoundsDialog : public DialogModel {
public:
    enum Control {
        kMinX = 1011,
        kMinY = 1012,
        kMinZ = 1013,
        kMaxX = 1014,
        kMaxY = 1015,
        kMaxZ = 1016,
        kEnableX = 1017,
        kEnableY = 1018,
        kEnableZ = 1019,
        kTransparent = 1137,
    };

    explicit BoundsDialog(SceneView& view);

    std::string title() const override { return "Set Bounds"; }
    void init() override;
    bool onOk() override;

private:
    SceneView& view_;
};
