/*
 * Shows the colour scale and maximum for surface maps and stores them on OK. Both live in globals,
 * not in the view, which is needed only for the redraw.
 */
#include "dialogs/SurfaceMapDialog.h"

#include "data/SurfaceMap.h"
#include "render/RenderSettings.h"
#include "viewer/SceneView.h"

namespace {

using M = SurfaceMapDialog;

// In the order of surfaceMapScale.
constexpr int kScales[3] = {M::kLinear, M::kLogarithmic, M::kSquareRoot};

std::vector<DialogControl> surfaceMapControls()
{
    using K = ControlKind;
    const std::string type = "Mapping Type:";
    return {
        {.id = M::kLinear, .kind = K::Radio, .label = "Linear", .group = type},
        {.id = M::kLogarithmic, .kind = K::Radio, .label = "Logarithmic", .group = type, .sameRow = true},
        {.id = M::kSquareRoot, .kind = K::Radio, .label = "Square root", .group = type, .sameRow = true},
        {.id = M::kMaximum, .kind = K::Edit, .label = "Maximum Surface Value:", .width = 60},
    };
}

}  // namespace

SurfaceMapDialog::SurfaceMapDialog(SceneView& view) : DialogModel(surfaceMapControls()), view_(view) {}

void SurfaceMapDialog::init()
{
    // The position in kScales is itself the stored setting, so reordering the array would change
    // the meaning of surfaceMapScale here and in onOk().
    for (int scale = 0; scale < 3; ++scale)
        setChecked(kScales[scale], renderSettings.surfaceMapScale == scale);
    setNumber(kMaximum, surfaceMapMaximum.load());
}

bool SurfaceMapDialog::onOk()
{
    if (std::optional<double> maximum = number(kMaximum))
        surfaceMapMaximum = static_cast<float>(*maximum);
    for (int scale = 0; scale < 3; ++scale)
        if (checked(kScales[scale]))
            renderSettings.surfaceMapScale = scale;
    // The cached frame is discarded before the redraw is requested, so that the new scale and
    // maximum are not hidden behind the old picture.
    frameCacheValid = false;
    view_.RequestRedraw();
    return true;
}
