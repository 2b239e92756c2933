/*
 * Opens the volume dialog on a default VolumeData, types good and bad values into its fields, and
 * checks after one onOk() which of them reached the volume.
 */
#include "dialogs/VolumeDialog.h"

#include "analysis/VolumeData.h"

#include <gtest/gtest.h>

namespace {

using V = VolumeDialog;

TEST(VolumeDialog, ShowsAndTakesEachFieldByItsRule)
{
    VolumeData volume;
    VolumeDialog dialog(volume);
    dialog.init();
    EXPECT_TRUE(dialog.checked(V::kDummyData));
    EXPECT_EQ(dialog.text(V::kSliceCount), "128");
    EXPECT_EQ(dialog.text(V::kMaxAlpha), "128");
    EXPECT_EQ(dialog.text(V::kScaleX + 2), "1");

    const struct {
        // The ids of a vector's fields are consecutive, so kScaleX + 2 is the z extent. A refused
        // entry does not hold back the others: z takes 3 while x and y keep 1. The slice count
        // drops its fraction, 12.9 giving 12.
        int id;
        const char* typed;
    } typed[] = {{V::kMaxAlpha, "-1"},      {V::kSliceSize, "0"}, {V::kSliceCount, "12.9"}, {V::kOriginX, "2"},
                 {V::kRotationX + 2, "45"}, {V::kScaleX, "0"},    {V::kScaleX + 1, "nan"},  {V::kScaleX + 2, "3"}};
    for (const auto& t : typed)
        dialog.setText(t.id, t.typed);
    dialog.setChecked(V::kDummyData, false);
    dialog.setChecked(V::kAdditive, true);
    // Set to true first, so that the false found later can only come from onOk().
    volume.textureValid = true;
    dialog.onOk();
    EXPECT_EQ(volume.maxAlpha, 128) << "taken only when not negative";
    EXPECT_EQ(volume.sliceSize, 1) << "taken only above 0";
    EXPECT_EQ(volume.sliceCount, 12);
    EXPECT_EQ(volume.origin, (Vec3{2, 0, 0}));
    EXPECT_EQ(volume.rotation, (Vec3{0, 0, 45}));
    EXPECT_EQ(volume.extents, (Vec3{1, 1, 3})) << "a box of no size, or no number, keeps the old";
    EXPECT_FALSE(volume.useDummyData);
    EXPECT_TRUE(volume.additiveBlend);
    EXPECT_FALSE(volume.textureValid) << "built again on OK";
}

}  // namespace
