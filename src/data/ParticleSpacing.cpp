#include "data/ParticleSpacing.h"

#include "data/Vec3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Plenty for a median to within a few per cent.
constexpr std::size_t kSampleSize = 4096;
// The grid spans the sample's middle 98 % on each axis, so that a few stray
// particles far off do not stretch its cells; they land in the outer cells.
constexpr double kOuterShare = 0.01;
// Points per cell the grid aims at.
constexpr double kPointsPerCell = 2;

bool isFinite(const Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool lexicallyBefore(const Vec3& a, const Vec3& b)
{
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
}

bool samePlace(const Vec3& a, const Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Widened, so that coordinates near the float limit neither overflow nor
// lose the small differences.
double squaredDistance(const Vec3& a, const Vec3& b)
{
    double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

double coordinate(const Vec3& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

struct Box {
    double lo[3];
    double hi[3];
};

Box middleBox(const std::vector<Vec3>& sample)
{
    Box box{};
    std::vector<double> values(sample.size());
    const std::size_t last = sample.size() - 1;
    const auto low = static_cast<std::size_t>(kOuterShare * static_cast<double>(last));
    const std::size_t high = last - low;
    for (int a = 0; a < 3; ++a) {
        std::transform(sample.begin(), sample.end(), values.begin(), [a](const Vec3& p) { return coordinate(p, a); });
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(low), values.end());
        box.lo[a] = values[low];
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(high), values.end());
        box.hi[a] = values[high];
    }
    return box;
}

// The edge of a cube that holds `share` of the box's volume. An axis thinner
// than that is flat: it gets one cell and no say in the edge. 0 when every
// axis is flat.
double cellEdge(const double extent[3], double share, bool flat[3])
{
    for (;;) {
        double volume = 1;
        int axes = 0;
        for (int a = 0; a < 3; ++a) {
            flat[a] = flat[a] || !(extent[a] > 0);
            if (!flat[a]) {
                volume *= extent[a];
                ++axes;
            }
        }
        if (axes == 0)
            return 0;
        double edge = std::pow(volume * share, 1.0 / axes);
        bool thinner = false;
        for (int a = 0; a < 3; ++a)
            if (!flat[a] && extent[a] < edge)
                flat[a] = thinner = true;
        if (!thinner)
            return edge;
    }
}

// Particle i's position in rows of `stride` floats.
struct Rows {
    const float* xyz;
    std::size_t count;
    std::size_t stride;

    Vec3 operator[](std::size_t i) const
    {
        const float* p = xyz + i * stride;
        return {p[0], p[1], p[2]};
    }
};

// The finite positions sorted into cubic cells over a box, a couple to a
// cell; positions outside the box go to its outermost cells. The cells hold
// row numbers, not copies of the positions: in a large run, filling fresh
// memory is much of the cost.
class CellGrid {
public:
    CellGrid(const Rows& rows, const Box& box);
    // From p to the nearest position not at p; infinity when there is none.
    double nearestOther(const Vec3& p) const;

private:
    using Cell = std::array<int, 3>;
    Cell cellOf(const Vec3& p) const;
    std::size_t indexOf(int x, int y, int z) const
    {
        return (static_cast<std::size_t>(z) * dims_[1] + static_cast<std::size_t>(y)) * dims_[0] +
            static_cast<std::size_t>(x);
    }
    std::size_t indexOf(const Cell& c) const { return indexOf(c[0], c[1], c[2]); }
    void visitRow(int y, int z, int x0, int x1, int step, const Vec3& p, double& best) const;
    void visitRing(const Cell& centre, int r, const Vec3& p, double& best) const;

    Rows rows_;
    double lo_[3] = {};
    double edge_ = 1;
    int dims_[3] = {1, 1, 1};
    std::vector<std::uint32_t> starts_;  // of each cell's rows in order_, and the end
    std::vector<std::uint32_t> order_;
};

CellGrid::CellGrid(const Rows& rows, const Box& box) : rows_(rows)
{
    double extent[3];
    for (int a = 0; a < 3; ++a) {
        lo_[a] = box.lo[a];
        extent[a] = box.hi[a] - box.lo[a];
    }
    bool flat[3] = {false, false, false};
    double edge = cellEdge(extent, kPointsPerCell / static_cast<double>(rows.count), flat);
    if (edge > 0 && std::isfinite(edge)) {
        edge_ = edge;
        for (int a = 0; a < 3; ++a)
            dims_[a] = flat[a] ? 1 : static_cast<int>(std::ceil(extent[a] / edge));
    }
    // A counting sort: each cell's count, the running sums (each cell's
    // end), then every row placed below its cell's end, which leaves the
    // cell's start there. The rows are read once; a large run's do not fit
    // in the cache.
    const auto cells = static_cast<std::uint32_t>(indexOf(0, 0, dims_[2]));
    std::vector<std::uint32_t> cellOfRow(rows.count, cells);  // `cells`: not finite
    starts_.assign(cells + 1, 0);
    for (std::size_t i = 0; i < rows.count; ++i)
        if (Vec3 p = rows[i]; isFinite(p))
            ++starts_[cellOfRow[i] = static_cast<std::uint32_t>(indexOf(cellOf(p)))];
    std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
    order_.resize(starts_[cells]);
    for (std::size_t i = 0; i < rows.count; ++i)
        if (cellOfRow[i] != cells)
            order_[--starts_[cellOfRow[i]]] = static_cast<std::uint32_t>(i);
}

CellGrid::Cell CellGrid::cellOf(const Vec3& p) const
{
    Cell c{};
    for (int a = 0; a < 3; ++a) {
        double t = (coordinate(p, a) - lo_[a]) / edge_;
        c[a] = t <= 0 ? 0 : t >= dims_[a] - 1 ? dims_[a] - 1 : static_cast<int>(t);
    }
    return c;
}

void CellGrid::visitRow(int y, int z, int x0, int x1, int step, const Vec3& p, double& best) const
{
    for (int x = x0; x <= x1; x += step) {
        if (x < 0 || x >= dims_[0])
            continue;
        std::size_t k = indexOf(x, y, z);
        for (std::uint32_t i = starts_[k]; i < starts_[k + 1]; ++i) {
            double d = squaredDistance(p, rows_[order_[i]]);
            if (d > 0 && d < best)
                best = d;
        }
    }
}

// The cells r steps from the centre's cell (in the largest of x, y, z).
void CellGrid::visitRing(const Cell& centre, int r, const Vec3& p, double& best) const
{
    const auto [cx, cy, cz] = centre;
    for (int z = std::max(0, cz - r); z <= std::min(dims_[2] - 1, cz + r); ++z)
        for (int y = std::max(0, cy - r); y <= std::min(dims_[1] - 1, cy + r); ++y) {
            bool face = std::abs(z - cz) == r || std::abs(y - cy) == r;
            if (face)
                visitRow(y, z, std::max(0, cx - r), std::min(dims_[0] - 1, cx + r), 1, p, best);
            else
                visitRow(y, z, cx - r, cx + r, 2 * r, p, best);
        }
}

// Rings outward until every cell further out is known to be further than the
// nearest point found: a cell r + 1 steps away is at least r edges off.
double CellGrid::nearestOther(const Vec3& p) const
{
    const Cell c = cellOf(p);
    int rings = 0;
    for (int a = 0; a < 3; ++a)
        rings = std::max({rings, c[a], dims_[a] - 1 - c[a]});
    double best = std::numeric_limits<double>::infinity();
    for (int r = 0; r <= rings; ++r) {
        visitRing(c, r, p, best);
        double reach = r * edge_;
        if (best <= reach * reach)
            break;
    }
    return std::sqrt(best);
}

// Every finite position of a small run; a fixed random choice in a large
// one, so that the same run always gets the same answer.
std::vector<Vec3> sampleOf(const Rows& rows)
{
    std::vector<Vec3> sample;
    auto take = [&sample](const Vec3& p) {
        if (isFinite(p))
            sample.push_back(p);
    };
    if (rows.count <= kSampleSize) {
        for (std::size_t i = 0; i < rows.count; ++i)
            take(rows[i]);
        return sample;
    }
    std::mt19937_64 engine(20261215);
    for (std::size_t k = 0; k < kSampleSize; ++k)
        take(rows[engine() % rows.count]);
    return sample;
}

// Particles piled on one place (not yet inserted, say) count once.
std::vector<Vec3> distinct(std::vector<Vec3> sample)
{
    std::sort(sample.begin(), sample.end(), lexicallyBefore);
    sample.erase(std::unique(sample.begin(), sample.end(), samePlace), sample.end());
    return sample;
}

}  // namespace

double typicalSpacing(const float* xyz, std::size_t count, std::size_t stride)
{
    const Rows rows{xyz, count, stride};
    const std::vector<Vec3> sample = distinct(sampleOf(rows));
    if (sample.empty())
        return 0;
    const CellGrid grid(rows, middleBox(sample));
    std::vector<double> nearest;
    for (const Vec3& p : sample) {
        double d = grid.nearestOther(p);
        if (std::isfinite(d))
            nearest.push_back(d);
    }
    if (nearest.empty())
        return 0;
    auto middle = nearest.begin() + static_cast<std::ptrdiff_t>(nearest.size() / 2);
    std::nth_element(nearest.begin(), middle, nearest.end());
    return *middle;
}
