#include "render/SurfaceMapMesh.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(SurfaceMapMesh, MeridiansOfPolesAndRingsClosedIntoOneStrip)
{
    const SurfaceMapMesh mesh = buildSurfaceMapMesh(10);
    ASSERT_EQ(mesh.positions.size(), 3u * 10 * 12);
    // Each meridian starts at the north pole and ends at the south pole.
    for (int g = 0; g < 10; ++g) {
        const float* first = &mesh.positions[3 * 12 * g];
        EXPECT_EQ(first[1], 1.0f);
        EXPECT_EQ(first[3 * 11 + 1], -1.0f);
    }
    // Every vertex on the unit sphere (its own normal).
    for (std::size_t v = 0; v < mesh.positions.size(); v += 3) {
        const float* p = &mesh.positions[v];
        EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, 1e-6);
    }
    ASSERT_EQ(mesh.strip.size(), 2u * 12 * 10);
    // The last pairs join the last meridian to the first.
    EXPECT_EQ(mesh.strip[2 * 12 * 9], 9u * 12);
    EXPECT_EQ(mesh.strip[2 * 12 * 9 + 1], 0u);
    EXPECT_TRUE(buildSurfaceMapMesh(0).positions.empty());
}

TEST(SurfaceMapMesh, ValuesBecomeBandCoordinatesClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        float v, maximum;
        int scale;
        float t;
    } cases[] = {
        {4, 4, 0, 0.9999f},   {4, 4, 1, 0.9999f},   {4, 4, 2, 0.9999f},
        {0, 4, 0, 0.0001f},   {0, 4, 1, 0.0001f},   {0, 4, 2, 0.0001f},
        {2, 4, 0, 0.5f},      {1, 4, 2, 0.5f},      {0.4f, 4, 1, static_cast<float>(std::log(2.0) / std::log(11.0))},
        {9, 4, 0, 0.9999f},   {-1, 4, 1, 0.0001f},  {-1, 4, 2, 0.0001f},
        {1, 0, 0, 0.0001f},   {1, -2, 2, 0.0001f},  {nan, 4, 0, 0.0001f},
        {inf, 4, 1, 0.9999f}, {1, nan, 0, 0.0001f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.v << " of " << c.maximum << " scale " << c.scale);
        EXPECT_NEAR(surfaceMapCoordinate(c.v, c.maximum, c.scale), c.t, 1e-6);
    }
}

// The poles take the first and last value of their meridian.
TEST(SurfaceMapMesh, PolesRepeatTheEndsOfTheirMeridian)
{
    const std::vector<float> map = {0, 1, 2, 3, 4, 5, 6, 7, 8};  // 3 x 3, row g is meridian g
    std::vector<float> t(surfaceMapVertexCount(3));
    surfaceMapCoordinates(map.data(), 3, 10, 0, t.data());
    const std::vector<float> expected = {0.0001f, 0.0001f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f, 0.4f,
                                         0.5f,    0.5f,    0.6f, 0.6f, 0.7f, 0.8f, 0.8f};
    ASSERT_EQ(t.size(), expected.size());
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_NEAR(t[i], expected[i], 1e-6) << i;
}

}  // namespace
