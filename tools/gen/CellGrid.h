#pragma once

#include "Vector.h"

#include <vector>

// Buckets particles into cubic cells no smaller than the contact range, so
// that only neighbouring cells need to be searched for contacts. Particles
// outside the box are clamped into its border cells.
class CellGrid {
public:
    CellGrid(const Vec3d& lower, const Vec3d& upper, double cellSize);

    void build(const std::vector<Vec3d>& positions);

    // Calls visit(i, j) once for every pair in the same or adjacent cells, in
    // an order fixed by the positions alone.
    template <class Visit>
    void forEachPair(Visit&& visit) const;

private:
    int cellOf(const Vec3d& p) const;
    int axisCell(double offset, int count) const;

    Vec3d lower;
    double inverseSize;
    int nx, ny, nz;
    // Particle indices sorted by cell; cell c holds sorted[start[c] .. start[c + 1]).
    std::vector<int> start;
    std::vector<int> sorted;
    std::vector<int> cells;
    // Scratch for the sort: where the next particle of each cell goes.
    std::vector<int> next;
};

template <class Visit>
void CellGrid::forEachPair(Visit&& visit) const
{
    // Half of the 26 neighbours, so that each pair of cells comes up once.
    static const int kHalf[13][3] = {{1, 0, 0},  {-1, 1, 0}, {0, 1, 0}, {1, 1, 0},  {-1, -1, 1}, {0, -1, 1}, {1, -1, 1},
                                     {-1, 0, 1}, {0, 0, 1},  {1, 0, 1}, {-1, 1, 1}, {0, 1, 1},   {1, 1, 1}};
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                int c = (z * ny + y) * nx + x;
                for (int a = start[c]; a < start[c + 1]; ++a) {
                    for (int b = a + 1; b < start[c + 1]; ++b)
                        visit(sorted[a], sorted[b]);
                    for (const int* d : kHalf) {
                        int ox = x + d[0], oy = y + d[1], oz = z + d[2];
                        if (ox < 0 || ox >= nx || oy < 0 || oy >= ny || oz >= nz)
                            continue;
                        int o = (oz * ny + oy) * nx + ox;
                        for (int b = start[o]; b < start[o + 1]; ++b)
                            visit(sorted[a], sorted[b]);
                    }
                }
            }
}
