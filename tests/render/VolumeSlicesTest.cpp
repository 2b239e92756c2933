/*
 * Checks the stack of squares that volumeSlices lays through a volume for a given eye, target and
 * up direction. Each slice adds four corners to the vertex list, with matching texture entries
 * that stay relative to the volume's origin. The tests cover depth order, the shift to the origin,
 * a degenerate view and the limits on the slice count.
 */
#include "render/VolumeDrawer.h"

#include "analysis/VolumeData.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

VolumeData volumeOf(int slices, double size, Vec3 origin = {0, 0, 0})
{
    VolumeData v;
    v.sliceCount = slices;
    v.sliceSize = size;
    v.origin = origin;
    return v;
}

// The camera on +z looking at the origin: slices face it, farthest first.
TEST(VolumeSlices, SquaresFacingTheEyeFarthestFirst)
{
    const VolumeSlices slices = volumeSlices(volumeOf(4, 2), {0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    ASSERT_EQ(slices.vertex.size(), 16u);
    // The depths start at -size and step by 2 * size / count, here 1, so no slice lies at +2.
    const float depths[] = {-2, -1, 0, 1};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(slices.vertex[std::size_t(4 * i + c)].z, depths[i]) << i;
    for (const Vec3& corner : slices.vertex) {
        EXPECT_FLOAT_EQ(std::fabs(corner.x), 2);
        EXPECT_FLOAT_EQ(std::fabs(corner.y), 2);
    }
}

TEST(VolumeSlices, OneSliceAtTheFarDepthMovedToTheOrigin)
{
    const VolumeSlices slices = volumeSlices(volumeOf(1, 0.5, {10, 0, 0}), {0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    ASSERT_EQ(slices.vertex.size(), 4u);
    EXPECT_FLOAT_EQ(slices.texture[0].z, -0.5f);
    EXPECT_FLOAT_EQ(slices.vertex[0].x, slices.texture[0].x + 10);
}

// Looking straight down the up axis still gives squares, not NaN.
TEST(VolumeSlices, LookingAlongTheUpAxis)
{
    // From both eyes the view direction is parallel to up, so their cross product is zero and
    // cannot be normalized.
    for (const Vec3& eye : {Vec3{0, 5, 0}, Vec3{0, -3, 0}}) {
        const VolumeSlices slices = volumeSlices(volumeOf(2, 1), eye, {0, 0, 0}, {0, 1, 0});
        for (const Vec3& corner : slices.vertex)
            EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y) && std::isfinite(corner.z));
    }
}

TEST(VolumeSlices, CountIsHeldToALimit)
{
    EXPECT_TRUE(volumeSlices(volumeOf(0, 1), {0, 0, 5}, {0, 0, 0}, {0, 1, 0}).vertex.empty());
    // Four corners for each of two billion slices would not fit an int.
    EXPECT_EQ(volumeSlices(volumeOf(2000000000, 1), {0, 0, 5}, {0, 0, 0}, {0, 1, 0}).vertex.size(),
              4u * kMaxVolumeSlices);
}

}  // namespace
