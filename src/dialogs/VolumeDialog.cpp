/*
 * Copies a VolumeData's settings into a form and back on OK. Plain fields are handled one by one,
 * while origin, rotation and scale share loops that reach the right vector through tripleOf().
 * Input that is unreadable or out of range leaves the old value in place. The dialog knows no
 * view, so it marks the texture as stale and requests no redraw itself.
 */
#include "dialogs/VolumeDialog.h"

#include "analysis/VolumeData.h"

namespace {

using V = VolumeDialog;

std::vector<DialogControl> volumeControls()
{
    using K = ControlKind;
    std::vector<DialogControl> c = {
        {.id = V::kDummyData, .kind = K::Check, .label = "Use dummy data"},
        {.id = V::kNormalizeSlices, .kind = K::Check, .label = "Normalize each slice"},
        {.id = V::kNormalizeAlpha, .kind = K::Check, .label = "Normalize slice alpha"},
        {.id = V::kAdditive, .kind = K::Check, .label = "Additive blend"},
        {.id = V::kMaxAlpha, .kind = K::Edit, .label = "Max Alpha:", .width = 40},
        {.id = V::kSliceSize, .kind = K::Edit, .label = "Slice Size:", .width = 40},
        {.id = V::kSliceCount, .kind = K::Edit, .label = "# of slices:", .width = 40},
    };
    // Each row is known by the id of its X field. init() and onOk() reach Y and Z as first + 1 and
    // first + 2, so the three ids of a row must stay consecutive.
    const std::pair<int, const char*> triples[] = {{V::kOriginX, "Origin:"},
                                                   {V::kRotationX, "Rotation:"},
                                                   {V::kScaleX, "Scale:"}};
    for (const auto& [first, caption] : triples)
        addCoordinateRow(c, first, caption);
    return c;
}

// An id other than kOriginX or kRotationX yields the extents, so callers may pass only the first
// id of a row. The returned pointer refers into v and is used for writing in onOk().
Vec3* tripleOf(VolumeData& v, int first)
{
    return first == V::kOriginX ? &v.origin : first == V::kRotationX ? &v.rotation : &v.extents;
}

}  // namespace

VolumeDialog::VolumeDialog(VolumeData& volume) : DialogModel(volumeControls()), volume_(volume) {}

void VolumeDialog::init()
{
    setChecked(kDummyData, volume_.useDummyData);
    setChecked(kNormalizeSlices, volume_.normalizeEachSlice);
    setChecked(kNormalizeAlpha, volume_.normalizeSliceAlpha);
    setChecked(kAdditive, volume_.additiveBlend);
    setNumber(kMaxAlpha, volume_.maxAlpha);
    setNumber(kSliceSize, volume_.sliceSize);
    setWhole(kSliceCount, volume_.sliceCount);
    for (int first : {kOriginX, kRotationX, kScaleX}) {
        const Vec3& v = *tripleOf(volume_, first);
        setNumber(first, v.x);
        setNumber(first + 1, v.y);
        setNumber(first + 2, v.z);
    }
}

bool VolumeDialog::onOk()
{
    volume_.useDummyData = checked(kDummyData);
    volume_.normalizeEachSlice = checked(kNormalizeSlices);
    volume_.normalizeSliceAlpha = checked(kNormalizeAlpha);
    volume_.additiveBlend = checked(kAdditive);
    // A maximum alpha of 0 is accepted, while the slice size and count below must be above 0.
    if (std::optional<double> alpha = number(kMaxAlpha); alpha && *alpha >= 0)
        volume_.maxAlpha = *alpha;
    if (std::optional<double> size = number(kSliceSize); size && *size > 0)
        volume_.sliceSize = *size;
    if (std::optional<int> count = whole(kSliceCount); count && *count > 0)
        volume_.sliceCount = *count;
    for (int first : {kOriginX, kRotationX, kScaleX}) {
        Vec3& v = *tripleOf(volume_, first);
        float* parts[3] = {&v.x, &v.y, &v.z};
        for (int i = 0; i < 3; ++i) {
            // Each part is judged alone: a 0 typed for the Y scale leaves extents.y as it was,
            // while X and Z are still stored. For origin and rotation 0 is an ordinary value.
            std::optional<double> value = number(first + i);
            // A box of no size would divide the texture coordinates by 0.
            if (value && (first != kScaleX || *value != 0))
                *parts[i] = static_cast<float>(*value);
        }
    }
    // Set whether or not a value changed, so that the texture does not outlast the settings it was
    // made with.
    volume_.textureValid = false;
    return true;
}
