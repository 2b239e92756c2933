#pragma once

#include <cstdint>
#include <vector>

// The toolkit- and GL-free rules of picking and of the visibility selection
// kept apart from the passes that feed them.

// One particle seen by a pick: its index and the smallest depth (as the
// depth buffer holds it, 0 near .. 2^32 - 1 far) at which it was seen.
struct PickRecord {
    int index;
    std::uint32_t minDepth;
};

// The picked particle among records in drawing order: the one with the
// smallest depth, a later record winning only with a strictly smaller
// depth; -1 when there are none or when the records overflowed the buffer
// that held them (an overflow is no hit).
int nearestHit(const std::vector<PickRecord>& records, bool overflowed = false);

// The mark state a pick gives a particle whose state is `current`: a marked
// or hidden particle toggles back to unmarked (-1), any other takes
// `markValue` (0 mark, 2 hide).
int pickedMarkState(int current, int markValue);

// A rectangle of window pixels (y down), half open: columns [left, right),
// rows [top, bottom). Empty (left = -1) means the whole view.
struct PixelRegion {
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;

    bool whole() const { return left < 0; }
};

// The region between two corners in any order; a corner equal to the other
// in x (or y) is moved one pixel on, so the region is never empty.
PixelRegion regionBetween(int x0, int y0, int x1, int y1);

// What the visibility selection does (the Visibility Selector's settings).
struct VisibilityOptions {
    // Select the particles with no visible sample instead of those with some.
    bool selectOccluded = false;
    bool marks = true;
    bool hides = false;
    bool flagsOpaque = false;
};

// What one selected particle becomes: hidden first, then marked, so both
// leave it marked; the transparency flag is cleared when asked.
void applySelection(const VisibilityOptions& options, int& markState, bool& allowTransparency);

// What a visibility pass found: particles drawn in the region with a
// visible sample, particles drawn in the region with none, and how many of
// those the options selected. `supported` is false without occlusion
// queries (then nothing was changed).
struct VisibilityCounts {
    bool supported = true;
    int visible = 0;
    int occluded = 0;
    int selected = 0;
};
