#pragma once

#include "dialogs/DialogModel.h"

#include <map>
#include <string>

class SceneView;

// "Scene Options": the camera, the vector scales, the two lights and
// the drawing defaults. OK and Apply write every field back in one fixed
// order, each by its own rule; Auto-Configure and Load Default Lights act
// at once and are kept even when the dialog is then cancelled.
class SceneDialog : public DialogModel {
public:
    enum Control {
        kAngle = 1011,
        kMinZ = 1012,
        kMaxZ = 1013,
        kDistance = 1014,
        kOrthographic = 1093,
        kUpX = 1130,
        kUpY = 1131,
        kUpZ = 1132,
        kUpByFormat = 1134,
        kManualCamera = 1018,
        kEyeX = 1019,
        kEyeY = 1020,
        kEyeZ = 1021,
        kTargetX = 1022,
        kTargetY = 1023,
        kTargetZ = 1024,
        kAutoConfigure = 1104,
        kFlipY = 1081,
        kTimestamp = 1041,
        kShowFps = 1042,
        kViewScaledAxes = 1156,
        kAxesSize = 1155,
        kMaxVelocity = 1015,
        kMaxRVelocity = 1029,
        kMaxFieldVector = 1045,
        kTransLength = 1016,
        kRotLength = 1030,
        kFieldLength = 1031,
        kPathLength = 1017,
        kLight1 = 1038,
        kLight1Point = 1128,
        kLight1X = 1028,
        kLight1Y = 1034,
        kLight1Z = 1035,
        kLight1Bright = 1037,
        kLight2 = 1039,
        kLight2Point = 1129,
        kLight2X = 1036,
        kLight2Y = 1032,
        kLight2Z = 1033,
        kLight2Bright = 1040,
        kDefaultLights = 1127,
        kAmbience = 1135,
        kLineWidth = 1043,
        kPointSize = 1044,
        kAlpha = 1026,
    };

    explicit SceneDialog(SceneView& view);

    std::string title() const override { return "Scene Options"; }
    bool hasApply() const override { return true; }
    void init() override;
    void onControl(int id) override;
    // Apply: the values, and the view shows them at once under the dialog.
    bool onApply() override;
    // OK: the values; the view shows them once the dialog has closed.
    bool onOk() override;

private:
    // The text a field was opened with: a field left as it was changes
    // nothing that the program sets by itself (the automatic depth range,
    // the run's maxima).
    bool edited(int id) const;
    void apply();
    void showLights();
    void applyCamera();
    void applyVectors();
    void applyDrawingDefaults();
    void applyManualCamera();
    void applyLights();
    void applyProjection();
    void applyUpAxis();

    SceneView& view_;
    std::map<int, std::string> opened_;
    int openedUp_ = -1;
};
