/*
 * Checks how a volume gets its voxels, from a raw file or from the particles of a run, and how the
 * voxels become RGBA texels. The file tests write a header and sample bytes into a temporary
 * folder and load them into the fixture's volume and error text. The density tests build tiny runs
 * by hand and set the global dataMaxPosition, from which the box takes its size, so its value has
 * to be set before a volume is made. The texel tests write voxels directly or leave the built-in
 * test ball in place. Voxels are stored with x running fastest, then y, then z.
 */
#include "analysis/VolumeData.h"

#include "analysis/Gradient.h"
#include "data/DataMaxima.h"
#include "data/ParticleRecords.h"
#include "data/ParticleSystem.h"
#include "data/TestFiles.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A ".raw" file: its header lines, then the sample bytes.
std::string rawFile(const std::string& header, const std::vector<unsigned char>& samples)
{
    // The first line is free text and the numbers stand on the second; the samples begin right
    // after its newline. Building the string from iterators keeps zero bytes among the samples.
    return "volume written by a test\n" + header + "\n" + std::string(samples.begin(), samples.end());
}

class VolumeDataTest : public ::testing::Test {
protected:
    // Each call overwrites the same file but keeps volume and error from the call before, so a
    // test that depends on the starting state resets the volume itself.
    bool load(const std::string& content) { return loadRawVolume(dir.write("v.raw", content), volume, error); }

    TempDir dir;
    VolumeData volume;
    std::string error;
};

TEST_F(VolumeDataTest, SamplesOfEveryFormatAndByteOrder)
{
    float half = 0.5f;
    unsigned char f[4];
    // These are the bytes in the machine's own order, while the case using them declares order 1,
    // low byte first; the two agree on a little-endian machine.
    std::memcpy(f, &half, 4);
    const struct {
        // Three counts, three spacings, three offsets, the bits of a sample (-32 for floats) and
        // the byte order. With order 0 the bytes 1, 2 give 1 * 256 + 2 = 258, with order 1 they
        // give 1 + 2 * 256 = 513.
        std::string header;
        std::vector<unsigned char> bytes;
        float first, second;
    } cases[] = {
        {"2 1 1 1 1 1 0 0 0 8 1", {7, 255}, 7, 255},
        {"2 1 1 1 1 1 0 0 0 16 0", {0x01, 0x02, 0, 3}, 258, 3},
        {"2 1 1 1 1 1 0 0 0 16 1", {0x01, 0x02, 3, 0}, 513, 3},
        {"2 1 1 1 1 1 0 0 0 32 1", {1, 0, 1, 0, 0, 0, 0, 0}, 65537, 0},
        {"2 1 1 1 1 1 0 0 0 -32 1", {f[0], f[1], f[2], f[3], 0, 0, 0x80, 0x7f}, 0.5f, 0},  // +inf is 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_TRUE(load(rawFile(c.header, c.bytes))) << error;
        ASSERT_EQ(volume.voxelCount(), 2u);
        EXPECT_EQ(volume.voxels[0], c.first);
        EXPECT_EQ(volume.voxels[1], c.second);
        // The maximum is taken over the values as stored, so the infinite sample, kept as 0, does
        // not become the maximum.
        EXPECT_EQ(volume.maxValue, std::max(c.first, c.second));
        EXPECT_FALSE(volume.useDummyData);
    }
}

TEST_F(VolumeDataTest, HeaderPlacesTheBox)
{
    ASSERT_TRUE(load(rawFile("2 3 4 0.5 1 2 10 20 30 8 1 trailing words", std::vector<unsigned char>(24, 1))));
    EXPECT_EQ(volume.nx, 2);
    EXPECT_EQ(volume.nz, 4);
    // Counts times spacings: 2 * 0.5, 3 * 1 and 4 * 2.
    EXPECT_EQ(volume.extents, (Vec3{1, 3, 8}));
    // The origin is the middle of the box, the header's offset plus half the extents: 10 + 0.5, 20
    // + 1.5 and 30 + 4.
    EXPECT_EQ(volume.origin, (Vec3{10.5f, 21.5f, 34}));
    EXPECT_EQ(volume.rotation, (Vec3{0, 0, 90}));
    EXPECT_DOUBLE_EQ(volume.sliceSize, 6);
    EXPECT_FALSE(volume.textureValid);
}

// A header that cannot be used leaves everything as it was.
TEST_F(VolumeDataTest, BadHeadersChangeNothing)
{
    // Missing numbers, counts of zero or less, 12 bits a sample, words or nan for numbers, and
    // oversized grids. The product 10000 * 10000 * 10000 = 10^12 would wrap if it were multiplied
    // in 32 bits.
    const std::string headers[] = {"",
                                   "2 1",
                                   "0 1 1 1 1 1 0 0 0 8 1",
                                   "2 -1 1 1 1 1 0 0 0 8 1",
                                   "2 1 1 1 1 1 0 0 0 12 1",
                                   "2000 1 1 1 1 1 0 0 0 8 1",
                                   "1024 1024 1024 1 1 1 0 0 0 8 1",
                                   "10000 10000 10000 1 1 1 0 0 0 -32 1",
                                   "two 1 1 1 1 1 0 0 0 8 1",
                                   "2 1 1 nan 1 1 0 0 0 8 1"};
    for (const std::string& header : headers) {
        SCOPED_TRACE(header);
        volume = VolumeData{};
        // Set so that a loader which drops the texture before it has accepted the header is
        // noticed; 128 below is the count a fresh volume starts with.
        volume.textureValid = true;
        EXPECT_FALSE(load(rawFile(header, {1, 2})));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(volume.nx, 128);
        EXPECT_TRUE(volume.textureValid);
    }
    EXPECT_FALSE(loadRawVolume(dir.file("missing.raw"), volume, error));
}

TEST_F(VolumeDataTest, ShortAndEmptyFiles)
{
    // Ends after two of four samples: the rest are 0, and it says so.
    EXPECT_TRUE(load(rawFile("4 1 1 1 1 1 0 0 0 8 1", {9, 8})));
    // A load can succeed and still leave a message, so the return value alone does not tell that
    // the data was complete.
    EXPECT_EQ(volume.voxels, (std::vector<float>{9, 8, 0, 0}));
    EXPECT_NE(error.find("ends after 2 of 4 samples"), std::string::npos) << error;
    // A header far larger than the file is refused before the grid is made.
    volume = VolumeData{};
    // 512 * 512 * 512 = 134217728 samples of four bytes are announced; the three bytes present do
    // not make up even one.
    EXPECT_FALSE(load(rawFile("512 512 512 1 1 1 0 0 0 32 1", {1, 2, 3})));
    EXPECT_NE(error.find("holds 0 of the 134217728 samples its header says"), std::string::npos) << error;
    EXPECT_NE(volume.nx, 512);
    // All zero: loaded, but the test ball stays.
    volume = VolumeData{};
    EXPECT_FALSE(load(rawFile("2 1 1 1 1 1 0 0 0 8 1", {0, 0})));
    EXPECT_TRUE(volume.useDummyData);
}

// A run of one particle standing in one voxel for `frames` frames, with a
// second one at the far corner that sets the box's size.
void installStill(ParticleSystem& system, int frames, const Vec3& velocity)
{
    FrameStore* store = createFrameStore(2);
    ParticleRecords records(store, 2, 0.01f);
    const float identity[4] = {1, 0, 0, 0};
    for (int f = 0; f < frames; ++f) {
        records[0].appendFrame({0.1f, 0.1f, 0.1f}, identity, velocity, {0, 0, 0});
        records[1].appendFrame({4, 0, 0}, identity, {0, 0, 0}, {0, 0, 0});
    }
    system.installParticles(std::move(records), store);
    system.setFrameCount(frames);
    // The records are filled directly here, so the largest coordinate, the 4 of the second
    // particle, is set by hand.
    dataMaxPosition = 4.0f;
}

TEST_F(VolumeDataTest, DensityVolumeCountsNineSamplesOrMore)
{
    DataLock lock;
    ParticleSystem system(lock);
    const struct {
        int frames, n;
        // The value is a mean speed, not a sum: nine frames at (3, 4, 0) give 5, not 45. With
        // eight frames the voxel has too few samples and stays 0.
        float value;
    } cases[] = {{9, 8, 5}, {8, 8, 0}, {20, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, n " + std::to_string(c.n));
        installStill(system, c.frames, {3, 4, 0});
        createDensityVolume(system, c.n, volume);
        ASSERT_EQ(volume.voxelCount(), std::size_t(c.n) * c.n * c.n);
        EXPECT_EQ(volume.maxValue, c.value);
        // The box reaches dataMaxPosition to both sides of the origin, 2 * 4 on each axis; in
        // eight voxels of size 1 the position 0.1 falls into index 4.
        EXPECT_EQ(volume.extents, (Vec3{8, 8, 8}));
        EXPECT_FALSE(volume.useDummyData);
        if (c.n == 8) {  // the middle voxel, index 4 on each axis
            EXPECT_EQ(volume.voxels[4 + 8 * (4 + 8 * 4)], c.value);
        }
    }
    // The maximum is global and would otherwise carry over into later tests.
    dataMaxPosition = 0.0f;
}

// No particles, or every one at the origin: an empty volume, not a crash.
TEST_F(VolumeDataTest, DensityVolumeOfNothingIsEmpty)
{
    DataLock lock;
    ParticleSystem system(lock);
    dataMaxPosition = 0.0f;
    createDensityVolume(system, 4, volume);
    EXPECT_EQ(volume.maxValue, 0);
    // An empty density is still a result, so the test ball must not take its place, unlike after a
    // raw file of zeros.
    EXPECT_FALSE(volume.useDummyData);
    FrameStore* store = createFrameStore(3);
    ParticleRecords records(store, 3, 0.01f);
    const float identity[4] = {1, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        records[i].appendFrame({0, 0, 0}, identity, {1, 0, 0}, {0, 0, 0});
    system.installParticles(std::move(records), store);
    system.setFrameCount(1);
    createDensityVolume(system, 4, volume);
    EXPECT_EQ(volume.maxValue, 0);
    // Texel 21 = 1 + 4 * (1 + 4 * 1) lies inside the border, so its alpha of 0 comes from the
    // empty data and not from the edge.
    EXPECT_EQ(volumeTexels(volume, currentGradient())[4 * 21 + 3], 0);
}

TEST_F(VolumeDataTest, TexelsThroughTheGradientWithATransparentBorder)
{
    volume.resize(3, 3, 3);
    volume.useDummyData = false;
    // Index 13 = 1 + 3 * (1 + 3 * 1) is the only voxel of this grid that is not on the border.
    volume.voxels[13] = 2.0f;  // the middle
    volume.voxels[0] = 1.0f;   // a corner: on the border
    volume.maxValue = 2.0;
    volume.maxAlpha = 100;
    const Gradient& gradient = currentGradient();
    std::vector<std::uint8_t> texels = volumeTexels(volume, gradient);
    ASSERT_EQ(texels.size(), 27u * 4);
    const Vec3 top = gradient.lookup(1.0);
    EXPECT_EQ(texels[13 * 4], std::uint8_t(top.x * 255));
    // The middle voxel equals the maximum, so it gets the whole of maxAlpha.
    EXPECT_EQ(texels[13 * 4 + 3], 100);
    EXPECT_EQ(texels[3], 0) << "border voxels are transparent";
    // A volume whose maximum is 0 is transparent, not undefined.
    volume.maxValue = 0;
    std::fill(volume.voxels.begin(), volume.voxels.end(), 0.0f);
    texels = volumeTexels(volume, gradient);
    EXPECT_EQ(texels[13 * 4 + 3], 0);
}

TEST_F(VolumeDataTest, TestBallHasItsOctantCutAway)
{
    // A fresh volume still has useDummyData set, so the texels show the ball and not the voxels.
    volume.resize(32, 32, 32);
    std::vector<std::uint8_t> texels = volumeTexels(volume, currentGradient());
    // Sums the alpha inside or outside the cut, leaving out the border, which is transparent
    // anyway. The condition has no y, so the cut runs through the whole height.
    auto alphaSum = [&](bool cut) {
        long sum = 0;
        for (int z = 1; z < 31; ++z)
            for (int y = 1; y < 31; ++y)
                for (int x = 1; x < 31; ++x)
                    if ((x > 16 && z > 16) == cut)
                        sum += texels[std::size_t(x + 32 * (y + 32 * z)) * 4 + 3];
        return sum;
    };
    // Alpha is never negative, so a sum of 0 means that every texel in the cut is transparent.
    EXPECT_EQ(alphaSum(true), 0);
    EXPECT_GT(alphaSum(false), 0);
}

}  // namespace
