/*
 * Sorts particle indices by grid cell for neighbour searches. The constructor fixes the grid's
 * size; each build() call then replaces the contents with the given positions.
 */
#include "CellGrid.h"

#include <algorithm>
#include <cmath>

namespace {

int cellCount(double extent, double cellSize)
{
    // Rounds up so the cells cover the whole extent, with at least one for a flat box.
    return std::max(1, static_cast<int>(std::ceil(extent / cellSize)));
}

}  // namespace

CellGrid::CellGrid(const Vec3d& low, const Vec3d& upper, double cellSize)
    : lower(low), inverseSize(1.0 / cellSize), nx(cellCount(upper.x - low.x, cellSize)),
      ny(cellCount(upper.y - low.y, cellSize)), nz(cellCount(upper.z - low.z, cellSize)),
      start(static_cast<size_t>(nx) * ny * nz + 1)
{
}

int CellGrid::axisCell(double offset, int count) const
{
    // Clamped before the cast, as converting an out-of-range double to int is undefined.
    double cell = std::floor(offset * inverseSize);
    return static_cast<int>(std::clamp(cell, 0.0, count - 1.0));
}

int CellGrid::cellOf(const Vec3d& p) const
{
    int x = axisCell(p.x - lower.x, nx);
    int y = axisCell(p.y - lower.y, ny);
    int z = axisCell(p.z - lower.z, nz);
    return (z * ny + y) * nx + x;
}

void CellGrid::build(const std::vector<Vec3d>& positions)
{
    // Counting sort: stable, so the order within a cell follows the index.
    int count = static_cast<int>(positions.size());
    std::fill(start.begin(), start.end(), 0);
    cells.resize(count);
    sorted.resize(count);
    for (int i = 0; i < count; ++i) {
        cells[i] = cellOf(positions[i]);
        // Counted one slot late, so the running sum leaves in start[c] the number of particles
        // before cell c.
        ++start[cells[i] + 1];
    }
    for (size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    next.assign(start.begin(), start.end() - 1);
    for (int i = 0; i < count; ++i)
        sorted[next[cells[i]]++] = i;
}
