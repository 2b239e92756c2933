#pragma once

#include "data/FrameStore.h"
#include "data/Vec3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Gradient;
class ParticleSystem;

// A scalar field on a regular grid, shown in the scene as a translucent
// cloud of view-facing slices, and how it is shown. Voxel (x, y, z) is at
// x + nx * (y + ny * z).
struct VolumeData {
    int nx = 128, ny = 128, nz = 128;
    std::vector<float> voxels = std::vector<float>(std::size_t{128} * 128 * 128);
    double maxValue = 0;
    // The box's centre in the scene, the texture's rotation (degrees about
    // x, y, z) and the box's size.
    Vec3 origin{0, 0, 0};
    Vec3 rotation{0, 0, 0};
    Vec3 extents{1, 1, 1};
    // Half the size of each slice and half the depth of the stack.
    double sliceSize = 1.0;
    int sliceCount = 128;
    // The alpha of a normalised value of 1, in byte units.
    double maxAlpha = 128;
    bool enabled = false;
    // The test ball with its cut-away octant instead of the voxels.
    bool useDummyData = true;
    bool normalizeEachSlice = false;
    bool normalizeSliceAlpha = false;
    bool additiveBlend = false;
    // False when the texture must be built again before it is drawn.
    bool textureValid = false;

    std::size_t voxelCount() const { return voxels.size(); }
    // A grid of nx x ny x nz zeros; the texture is then invalid.
    void resize(int x, int y, int z);
};

// The one volume of the program.
VolumeData& currentVolume();

// Grids beyond this many voxels a side are refused: a 3-D texture of them
// would not fit any driver.
constexpr int kMaxVolumeSide = 1024;

// Reads a ".raw" volume: a line of text, then the grid size, voxel spacing,
// lower corner, sample format (8, 16, 32 unsigned or -32 float) and byte
// order (non-zero: little-endian) as text, then the samples from the next
// line on. A header that cannot be read, or a grid or format that cannot be
// held, leaves the volume as it was and says why in `error`. A file that
// ends early keeps zeros in the voxels it lacks and says so. True when a
// non-zero volume was loaded; an all-zero one keeps the test ball.
bool loadRawVolume(const std::string& path, VolumeData& volume, std::string& error);

// An n x n x n grid over the loaded particles (a cube `size` wide about the
// origin) summed frame by frame: each voxel holds the speed of the mean
// velocity of the samples in it over the frames visited, when it has at
// least 9, else 0. Particles absent from a frame are not counted.
class DensityVolume {
public:
    DensityVolume(int n, double size, int particles);
    // Every frame of the run, for the pass.
    static std::vector<int> frames(const ParticleSystem& system);
    void visit(const FrameArrays& arrays);
    // The grid into the volume, which is shown with it.
    void fill(VolumeData& volume) const;

private:
    std::size_t voxelOf(const Vec3& p) const;

    int n_;
    double size_;
    int particles_;
    std::vector<std::array<float, 3>> sums_;
    std::vector<std::uint32_t> counts_;
};

// The grid for the run's particles: a cube twice the farthest particle's
// distance wide.
DensityVolume densityVolumeOf(const ParticleSystem& system, int n);

// The whole density volume at once, for a run in memory.
void createDensityVolume(const ParticleSystem& system, int n, VolumeData& volume);

// The RGBA texels of the volume through the gradient, in the voxels' order:
// colour from the value over its slice's or the whole volume's maximum,
// alpha by maxAlpha, the border transparent; or the test ball.
std::vector<std::uint8_t> volumeTexels(const VolumeData& volume, const Gradient& gradient);
