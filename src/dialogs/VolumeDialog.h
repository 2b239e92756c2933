#pragma once

#include "dialogs/DialogModel.h"

struct VolumeData;

// "Volumetric Rendering Setup": how the volume is coloured and where its
// box and slices are. OK takes each field by its rule and has the texture
// built again from the voxels, so that a changed gradient shows too.
class VolumeDialog : public DialogModel {
public:
    enum Control {
        kDummyData = 1094,
        kNormalizeSlices = 1095,
        kNormalizeAlpha = 1020,
        kAdditive = 1096,
        kMaxAlpha = 1097,
        kSliceSize = 1098,
        kSliceCount = 1099,
        kOriginX = 1100,
        kRotationX = 1103,
        kScaleX = 1106,
    };

    explicit VolumeDialog(VolumeData& volume);

    std::string title() const override { return "Volumetric Rendering Setup"; }
    void init() override;
    bool onOk() override;

private:
    VolumeData& volume_;
};
