// The typical particle spacing that sizes marker crosses: lattices at every
// scale, sheets and lines, piles, strays and positions that are no numbers.

#include "data/ParticleSpacing.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Points = std::vector<float>;  // x, y, z of each particle in turn

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void put(Points& p, float x, float y, float z)
{
    p.push_back(x);
    p.push_back(y);
    p.push_back(z);
}

Points lattice(int nx, int ny, int nz, float s, float x0 = 0, float y0 = 0, float z0 = 0)
{
    Points p;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                put(p, x0 + i * s, y0 + j * s, z0 + k * s);
    return p;
}

Points repeated(float x, float y, float z, int n)
{
    Points p;
    for (int i = 0; i < n; ++i)
        put(p, x, y, z);
    return p;
}

Points operator+(Points a, const Points& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

double spacing(const Points& p)
{
    return typicalSpacing(p.data(), p.size() / 3, 3);
}

TEST(ParticleSpacing, IsTheLatticeSpacingWhateverTheShapeAndClutter)
{
    const Points cube = lattice(8, 8, 8, 1, 100, -50, 3);
    struct Case {
        std::string name;
        Points points;
        double expected;
    } cases[] = {
        {"cube, metres", cube, 1},
        {"cube, millimetres", lattice(8, 8, 8, 1e-3f, 0.1f, 0.2f, 0.3f), 1e-3},
        {"cube, kilometres", lattice(8, 8, 8, 1e3f, -4e3f, 0, 2e5f), 1e3},
        {"flat sheet", lattice(30, 20, 1, 0.5f), 0.5},
        {"a row", lattice(50, 1, 1, 2), 2},
        {"a thin slab, two layers", lattice(40, 40, 2, 0.25f), 0.25},
        {"every particle twice", cube + cube, 1},
        // Particles not yet in the run, parked at one place.
        {"most particles piled at one point", cube + repeated(-20, -20, -20, 3000), 1},
        // The median, not the closest pair.
        {"a small tight cluster beside", cube + lattice(3, 3, 3, 0.01f, 120, 0, 0), 1},
        {"a stray near the float limit", cube + repeated(3e38f, -3e38f, 3e38f, 1), 1},
        {"a stray on each side", cube + repeated(-1e20f, 0, 0, 1) + repeated(1e20f, 0, 0, 1), 1},
        {"positions that are no numbers left out", cube + repeated(kNaN, 0, 0, 5) + repeated(1, kInf, 1, 5), 1},
        // More than the sample: the median of a sample is still the spacing.
        {"a large block", lattice(70, 70, 70, 0.01f), 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(spacing(c.points), c.expected, 1e-4 * c.expected);
    }
}

TEST(ParticleSpacing, IsZeroWhenNoTwoPositionsDiffer)
{
    struct Case {
        std::string name;
        Points points;
    } cases[] = {
        {"no particle", {}},
        {"one particle", {1, 2, 3}},
        {"all at one point", repeated(0.5f, 0.5f, 0.5f, 100)},
        {"all no numbers", repeated(kNaN, kNaN, kNaN, 10)},
        {"one number among no numbers", repeated(kNaN, 0, 0, 10) + repeated(1, 1, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spacing(c.points), 0.0);
    }
}

// A loader's rows hold more than the position; the stride skips the rest.
TEST(ParticleSpacing, ReadsPositionsFromWiderRows)
{
    const Points cube = lattice(5, 5, 5, 0.02f);
    std::vector<float> rows;
    for (std::size_t i = 0; i < cube.size(); i += 3) {
        rows.insert(rows.end(), cube.begin() + static_cast<std::ptrdiff_t>(i),
                    cube.begin() + static_cast<std::ptrdiff_t>(i + 3));
        rows.insert(rows.end(), 10, 1e6f);
    }
    EXPECT_NEAR(typicalSpacing(rows.data(), cube.size() / 3, 13), 0.02, 1e-7);
}

}  // namespace
