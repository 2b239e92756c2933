/*
 * Fills a voxel grid from a raw file or from particle velocities, and turns a grid into RGBA
 * texels. loadRawVolume checks the header and the number of samples before it touches the volume,
 * then decodes the samples. For a density volume, densityVolumeOf sizes the cube, visit adds up
 * one frame at a time and fill writes the result. Both ways go through VolumeData::resize, which
 * clears the grid and its maximum, and both raise maxValue as they store; volumeTexels later
 * divides by it.
 */
#include "analysis/VolumeData.h"

#include "data/SafeFile.h"

#include "analysis/Gradient.h"
#include "data/DataMaxima.h"
#include "data/FramePass.h"
#include "data/ParticleSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>
#include <numeric>
#include <sstream>

namespace {

// At most 2^27 voxels: half a gigabyte of values and as much of texels.
constexpr std::size_t kMaxVolumeVoxels = std::size_t{1} << 27;

struct RawHeader {
    int nx = 0, ny = 0, nz = 0;
    float spacing[3] = {};
    float corner[3] = {};
    int format = 0;
    int littleEndian = 0;
};

bool readHeader(std::istream& in, RawHeader& h)
{
    std::string firstLine;
    std::getline(in, firstLine);
    in >> h.nx >> h.ny >> h.nz >> h.spacing[0] >> h.spacing[1] >> h.spacing[2] >> h.corner[0] >> h.corner[1] >>
        h.corner[2] >> h.format >> h.littleEndian;
    if (!in)
        return false;
    // Goes just past the newline: skipping white space instead would swallow samples whose bytes
    // happen to be blanks.
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return true;
}

std::size_t sampleBytes(int format)
{
    // 0 stands for an unknown format; headerProblem refuses it before the loader divides by the
    // size.
    switch (format) {
    case 8: return 1;
    case 16: return 2;
    case 32:
    case -32: return 4;
    default: return 0;
    }
}

// One sample from its bytes, in the file's byte order. Values that are not
// finite are 0: they could only spoil the colours.
float sampleValue(const unsigned char* bytes, int format, bool littleEndian)
{
    const std::size_t size = sampleBytes(format);
    std::uint32_t word = 0;
    // Little-endian bytes 0x34 0x12 give 0x1234; for big-endian files the index is mirrored, so
    // that the last byte is the lowest.
    for (std::size_t i = 0; i < size; ++i)
        word |= std::uint32_t{bytes[littleEndian ? i : size - 1 - i]} << (8 * i);
    if (format != -32)
        return static_cast<float>(word);
    float value;
    static_assert(sizeof value == sizeof word);
    // Copies the bits as they are; a cast would convert the integer's value instead.
    std::memcpy(&value, &word, sizeof value);
    return std::isfinite(value) ? value : 0.0f;
}

std::string headerProblem(const RawHeader& h)
{
    if (h.nx <= 0 || h.ny <= 0 || h.nz <= 0)
        return "its grid size is not positive";
    // Multiplied as doubles, since three large ints could overflow. A grid of 1024 x 1024 x 128 is
    // exactly 2^27 voxels and still passes.
    const double voxels = double(h.nx) * h.ny * h.nz;
    if (std::max({h.nx, h.ny, h.nz}) > kMaxVolumeSide || voxels > double(kMaxVolumeVoxels))
        return "its grid of " + std::to_string(h.nx) + " x " + std::to_string(h.ny) + " x " + std::to_string(h.nz) +
            " voxels is larger than a volume can be";
    if (sampleBytes(h.format) == 0)
        return "its sample format " + std::to_string(h.format) + " is none of 8, 16, 32 and -32";
    for (float f : h.spacing)
        if (!std::isfinite(f))
            return "its voxel spacing is not a number";
    for (float f : h.corner)
        if (!std::isfinite(f))
            return "its corner is not a number";
    return {};
}

double ratio(double value, double maximum)
{
    // A maximum of 0 gives 0 instead of a division by zero.
    return maximum > 0 ? value / maximum : 0.0;
}

std::uint8_t byteOf(double v)
{
    // Limited before the cast, because converting a double outside the byte's range is undefined;
    // NaN and infinities become 0.
    return static_cast<std::uint8_t>(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 255.0));
}

// The largest value of each z slice (0 when all are below it), or the
// volume's maximum for every slice.
std::vector<double> sliceMaxima(const VolumeData& v)
{
    std::vector<double> maxima(static_cast<std::size_t>(v.nz), v.maxValue);
    if (!v.normalizeEachSlice)
        return maxima;
    const std::size_t slice = std::size_t(v.nx) * std::size_t(v.ny);
    for (std::size_t z = 0; z < maxima.size(); ++z) {
        // The voxels of a slice lie next to each other, so slice z starts at z * nx * ny.
        auto first = v.voxels.begin() + static_cast<std::ptrdiff_t>(z * slice);
        maxima[z] = std::max(0.0f, *std::max_element(first, first + static_cast<std::ptrdiff_t>(slice)));
    }
    return maxima;
}

// The test ball: a value falling off from the middle and alpha in thin
// concentric shells, with the octant of large x and z cut away.
void dummyTexel(const VolumeData& vol, int x, int y, int z, double& value, double& alpha)
{
    // Maps each index to a range from -1 to just under 1; with 128 voxels a side, index 64 gives
    // 0.
    const double a = 2.0 * x / vol.nx - 1, b = 2.0 * y / vol.ny - 1, c = 2.0 * z / vol.nz - 1;
    const double r = std::sqrt(a * a + b * b + c * c);
    value = std::max(0.0, 1.333 - r) / 1.333;
    const double g = std::max(0.0, 1.8 - r);
    // Folds the distance into bands 0.333 wide. The fourth power keeps alpha low except near a
    // band's upper end, which makes the shells thin: halfway through a band it is only 0.0625.
    const double h = std::pow(std::fmod(std::fmod(g, 1.0), 0.333) / 0.333, 4);
    alpha = (x > vol.nx / 2 && z > vol.nz / 2) ? 0.0 : std::trunc(h * vol.maxAlpha);
}

}  // namespace

void VolumeData::resize(int x, int y, int z)
{
    nx = x;
    ny = y;
    nz = z;
    voxels.assign(std::size_t(x) * std::size_t(y) * std::size_t(z), 0.0f);
    maxValue = 0;
    textureValid = false;
}

VolumeData& currentVolume()
{
    static VolumeData volume;
    return volume;
}

bool loadRawVolume(const std::string& path, VolumeData& volume, std::string& error)
{
    std::string text, why;
    // The largest grid at 4 bytes a sample, and its header.
    if (!readRegularFile(path, 4 * std::uint64_t(kMaxVolumeVoxels) + 4096, text, why))
        return error = "Cannot open \"" + path + "\": " + why, false;
    std::istringstream in(text);
    // The classic locale keeps a global one with decimal commas or digit grouping from misreading
    // the header's numbers.
    in.imbue(std::locale::classic());
    RawHeader h;
    // The comma expression stores the message first and then returns false.
    if (!readHeader(in, h))
        return error = "\"" + path + "\" is not a volume file: its header cannot be read", false;
    if (std::string problem = headerProblem(h); !problem.empty())
        return error = "\"" + path + "\" cannot be loaded: " + problem, false;
    const std::size_t size = sampleBytes(h.format);
    // Where the header ended, whatever the stream's state flags say (tellg
    // gives -1 once a read of the header met the end).
    const std::streamoff headerEnd = in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
    // substr throws when it starts beyond the text, and a failed seek gives -1, so the offset is
    // held between 0 and the text's size.
    const std::string_view bytes = std::string_view(text).substr(
        std::min(text.size(), static_cast<std::size_t>(std::max<std::streamoff>(headerEnd, 0))));
    const std::uint64_t wanted = std::uint64_t(h.nx) * std::uint64_t(h.ny) * std::uint64_t(h.nz);
    // A file cut a little short is shown with zeros; one that holds less than
    // half its grid is no such volume, and claims no memory for it.
    if (bytes.size() / size < wanted / 2)
        return error = "\"" + path + "\" holds " + std::to_string(bytes.size() / size) + " of the " +
                   std::to_string(wanted) + " samples its header says",
               false;
    volume.resize(h.nx, h.ny, h.nz);
    // Bytes beyond the grid are ignored, and so is a last sample cut in two: 7 bytes at 4 a sample
    // hold 1.
    const std::size_t samples = std::min(volume.voxelCount(), bytes.size() / size);
    for (std::size_t i = 0; i < samples; ++i) {
        volume.voxels[i] =
            sampleValue(reinterpret_cast<const unsigned char*>(&bytes[i * size]), h.format, h.littleEndian != 0);
        volume.maxValue = std::max(volume.maxValue, double(volume.voxels[i]));
    }
    // From here on the error is a note, not a refusal: a short file can return true with it set.
    error.clear();
    if (samples < volume.voxelCount())
        error = "\"" + path + "\" ends after " + std::to_string(samples) + " of " +
            std::to_string(volume.voxelCount()) + " samples; the rest are 0";
    volume.extents = {h.nx * h.spacing[0], h.ny * h.spacing[1], h.nz * h.spacing[2]};
    volume.rotation = {0, 0, 90};
    volume.sliceSize = 0.75 * std::max({volume.extents.x, volume.extents.y, volume.extents.z});
    // Half the extent leads from the lower corner to the centre: a box 10 wide with its corner at
    // -5 is centred on 0.
    volume.origin = {volume.extents.x / 2 + h.corner[0], volume.extents.y / 2 + h.corner[1],
                     volume.extents.z / 2 + h.corner[2]};
    // By now the new grid has replaced the old one, although the result is false. The error is
    // empty here unless the file was short.
    if (volume.maxValue == 0)
        return false;
    volume.useDummyData = false;
    return true;
}

DensityVolume::DensityVolume(int n, double size, int particles)
    : n_(n), size_(size), particles_(particles), sums_(std::size_t(n) * n * n, {0, 0, 0}),
      counts_(std::size_t(n) * n * n, 0)
{
}

std::size_t DensityVolume::voxelOf(const Vec3& p) const
{
    // Rounds to the nearest grid point: with n_ 128 and size_ 2, coordinate 0 gives 64.5, cut to
    // 64.
    auto index = [&](float coordinate) { return static_cast<long long>(n_ * (coordinate + size_ / 2) / size_ + 0.5); };
    const long long ix = index(p.x), iy = index(p.y), iz = index(p.z);
    // The cast cuts toward zero, so a point slightly below the grid also gets index 0; refusing 0
    // keeps those out. The size of counts_ is no valid index and tells visit that the point lies
    // outside.
    if (ix <= 0 || iy <= 0 || iz <= 0 || ix >= n_ || iy >= n_ || iz >= n_)
        return counts_.size();
    return std::size_t(ix + n_ * (iy + n_ * iz));
}

void DensityVolume::visit(const FrameArrays& a)
{
    // Written as a negation so that NaN is turned away as well; voxelOf divides by the size.
    if (!(size_ > 0))
        return;
    for (int i = 0; i < particles_; ++i) {
        if (a.present && !a.present[i])
            continue;
        const std::size_t at = voxelOf(a.positions[i]);
        if (at == counts_.size())
            continue;
        const Vec3& v = a.velocities[i];
        // Sums the components, not the speeds, so opposite motions cancel: (1, 0, 0) and (-1, 0,
        // 0) add up to rest.
        sums_[at] = {sums_[at][0] + v.x, sums_[at][1] + v.y, sums_[at][2] + v.z};
        ++counts_[at];
    }
}

void DensityVolume::fill(VolumeData& volume) const
{
    volume.resize(n_, n_, n_);
    volume.extents = {static_cast<float>(size_), static_cast<float>(size_), static_cast<float>(size_)};
    volume.sliceSize = 0.75 * size_;
    volume.origin = {0, 0, 0};
    volume.useDummyData = false;
    for (std::size_t at = 0; at < counts_.size(); ++at) {
        if (counts_[at] < 9)
            continue;
        const auto& s = sums_[at];
        // The length of the sum over the count is the speed of the mean velocity: 10 samples that
        // add up to (30, 40, 0) give 5.
        volume.voxels[at] = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) / static_cast<float>(counts_[at]);
        volume.maxValue = std::max(volume.maxValue, double(volume.voxels[at]));
    }
}

std::vector<int> DensityVolume::frames(const ParticleSystem& system)
{
    std::vector<int> frames(static_cast<std::size_t>(std::max(system.frameCount(), 0)));
    std::iota(frames.begin(), frames.end(), 0);
    return frames;
}

DensityVolume densityVolumeOf(const ParticleSystem& system, int n)
{
    // Twice the distance, because the cube reaches equally far on both sides of the origin. It is
    // read once here, so the cube stays the same throughout the pass.
    return DensityVolume(n, 2.0 * dataMaxPosition.load(), std::max(system.particleCount(), 0));
}

void createDensityVolume(const ParticleSystem& system, int n, VolumeData& volume)
{
    DensityVolume density = densityVolumeOf(system, n);
    FramePass(system, DensityVolume::frames(system), [&](int, const FrameArrays& a) { density.visit(a); }).run();
    density.fill(volume);
}

std::vector<std::uint8_t> volumeTexels(const VolumeData& v, const Gradient& gradient)
{
    std::vector<std::uint8_t> texels(v.voxelCount() * 4);
    const std::vector<double> maxima = sliceMaxima(v);
    std::size_t at = 0;
    for (int z = 0; z < v.nz; ++z) {
        for (int y = 0; y < v.ny; ++y) {
            for (int x = 0; x < v.nx; ++x, ++at) {
                const double value = v.voxels[at];
                double normal = ratio(value, maxima[std::size_t(z)]);
                // Colour and alpha can use different maxima. With normalizeEachSlice on and
                // normalizeSliceAlpha off, a value of 2 in a slice whose maximum is 4, in a volume
                // whose maximum is 8, is coloured at 0.5 but gets alpha 32 of a maxAlpha of 128.
                double alpha = std::trunc((v.normalizeSliceAlpha ? normal : ratio(value, v.maxValue)) * v.maxAlpha);
                // Replaces both numbers; only the grid's size still matters for the ball.
                if (v.useDummyData)
                    dummyTexel(v, x, y, z, normal, alpha);
                const Vec3 colour = gradient.lookup(normal);
                std::uint8_t* t = &texels[at * 4];
                t[0] = byteOf(std::trunc(colour.x * 255));
                t[1] = byteOf(std::trunc(colour.y * 255));
                t[2] = byteOf(std::trunc(colour.z * 255));
                const bool border = x == 0 || y == 0 || z == 0 || x == v.nx - 1 || y == v.ny - 1 || z == v.nz - 1;
                t[3] = border ? 0 : byteOf(alpha);
            }
        }
    }
    return texels;
}
