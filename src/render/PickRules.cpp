/*
 * Decides picks and selections by plain arithmetic on its arguments, with no state kept between
 * calls.
 */
#include "render/PickRules.h"

#include "data/ParticleRecord.h"

#include <algorithm>

int nearestHit(const std::vector<PickRecord>& records, bool overflowed)
{
    if (overflowed)
        return -1;
    int candidate = -1;
    std::uint32_t best = 0;
    for (const PickRecord& r : records) {
        // The first record is taken whatever its depth, so one at the farthest depth still counts
        // as a hit.
        if (candidate == -1 || r.minDepth < best) {
            candidate = r.index;
            best = r.minDepth;
        }
    }
    return candidate;
}

int pickedMarkState(int current, int markValue)
{
    return current != kUnmarked ? kUnmarked : markValue;
}

PixelRegion regionBetween(int x0, int y0, int x1, int y1)
{
    // Corners (5, 8) and (5, 8) give columns 5 to 6 and rows 8 to 9, one pixel.
    if (x1 == x0)
        ++x1;
    if (y1 == y0)
        ++y1;
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

void applySelection(const VisibilityOptions& options, int& markState, bool& allowTransparency)
{
    if (options.hides)
        markState = kHidden;
    if (options.marks)
        markState = kMarked;
    if (options.flagsOpaque)
        allowTransparency = false;
}
