// Times the particle spacing estimate that sizes marker crosses, on a random
// frame and on a packed lattice, against a floor: one bare pass that reads
// every position of the same 13-column rows and keeps their bounds.

#include "data/ParticleSpacing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Floats from one row to the next: x, y and z sit in columns 0 to 2, and the other ten stay zero.
constexpr std::size_t kStride = 13;

// The fixed seed gives the same positions for the same n, so timings from separate runs are
// comparable.
std::vector<float> randomRows(std::size_t n)
{
    std::vector<float> rows(n * kStride, 0.0f);
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> unit(0, 1);
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            rows[i * kStride + static_cast<std::size_t>(c)] = unit(engine);
    return rows;
}

// Fills a cubic grid of pitch 0.01, x fastest, then y, then z. The side is rounded up so that n
// points fit: 100000 gives 47 a side, and z stops in layer 45, which is only partly filled.
std::vector<float> latticeRows(std::size_t n)
{
    const auto side = static_cast<std::size_t>(std::ceil(std::cbrt(static_cast<double>(n))));
    std::vector<float> rows(n * kStride, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        rows[i * kStride] = 0.01f * static_cast<float>(i % side);
        rows[i * kStride + 1] = 0.01f * static_cast<float>(i / side % side);
        rows[i * kStride + 2] = 0.01f * static_cast<float>(i / side / side);
    }
    return rows;
}

// Row 0 seeds both corners, so n must be at least 1. Returning the summed extents, which measure()
// prints, keeps the pass from being optimized away.
double bounds(const std::vector<float>& rows, std::size_t n)
{
    float lo[3] = {rows[0], rows[1], rows[2]}, hi[3] = {rows[0], rows[1], rows[2]};
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], rows[i * kStride + c]);
            hi[c] = std::max(hi[c], rows[i * kStride + c]);
        }
    return double(hi[0] - lo[0]) + (hi[1] - lo[1]) + (hi[2] - lo[2]);
}

// Best of five, in milliseconds; the result goes to `out`.
template <typename F>
double best(F f, double& out)
{
    double fastest = 1e30;
    for (int run = 0; run < 5; ++run) {
        auto start = std::chrono::steady_clock::now();
        // Each run overwrites the result; the callers' lambdas only read the rows, so the last
        // value stands for all five.
        out = f();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    return fastest;
}

// Both timings use the same rows, so the printed ratio tells how many bare passes one estimate
// costs.
void measure(const char* name, const std::vector<float>& rows, std::size_t n)
{
    double extent = 0, spacing = 0;
    double floor = best([&] { return bounds(rows, n); }, extent);
    double took = best([&] { return typicalSpacing(rows.data(), n, kStride); }, spacing);
    std::printf("%-8s %9zu particles  spacing %.5g  %8.2f ms  floor %6.2f ms  %6.1fx floor (extent %.3g)\n", name, n,
                spacing, took, floor, took / floor, extent);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::size_t> counts{100000, 1000000};
    if (argc > 1)
        counts = {static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10))};
    for (std::size_t n : counts) {
        // The rows are built before any clock starts and freed when the statement ends, so one set
        // is held at a time (52 MB for a million particles).
        measure("random", randomRows(n), n);
        measure("lattice", latticeRows(n), n);
    }
    return 0;
}
