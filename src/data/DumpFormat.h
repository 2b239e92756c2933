#pragma once

#include "data/Vec3.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text dump format of LAMMPS and LIGGGHTS: frames of "ITEM:" sections
// (TIMESTEP, NUMBER OF ATOMS, BOX BOUNDS, ATOMS with named columns).

// Where a column's number goes in a parsed atom row.
enum DumpSlot : int {
    kDumpX = 0,         // x y z
    kDumpQuat = 3,      // w, i, j, k as read; angle (degrees) and unit axis once parsed
    kDumpVelocity = 7,  // vx vy vz
    kDumpOmega = 10,    // omegax omegay omegaz
    kDumpRadius = 13,
    kDumpType = 14,
    kDumpRowWidth = 15,
    kDumpId = -2,    // the id column, parsed as an integer
    kDumpSkip = -1,  // a column not read
};

enum class DumpPositions { Plain, Scaled, Unwrapped };

// What the names of an "ITEM: ATOMS" line ask for.
struct DumpColumns {
    std::string names;       // as the line gives them
    std::vector<int> slots;  // per column: a DumpSlot
    int lastNeeded = -1;     // columns after this one are not read
    DumpPositions positions = DumpPositions::Plain;
    bool ids = false;
    bool types = false;
    bool radii = false;
    bool diameters = false;  // the radius slot holds diameters
    bool velocities = false;
    bool rotations = false;
    bool orientations = false;
};

// Maps the column names after "ITEM: ATOMS"; false (with the reason) when
// the atoms have no positions.
bool mapDumpColumns(std::string_view names, DumpColumns& columns, std::string& error);

// What a run lacks that our own format carries ("velocities, angular
// velocities"); empty when it has them all.
std::string missingDumpQuantities(const DumpColumns& columns);

// The row an atom starts from: what a missing column reads as.
void defaultDumpRow(float row[kDumpRowWidth]);

// A simulation box, orthogonal or triclinic, as "ITEM: BOX BOUNDS" gives it.
struct DumpBox {
    double low[3] = {0, 0, 0};
    double high[3] = {1, 1, 1};
    double xy = 0, xz = 0, yz = 0;
};

// Whether the line's first `count` tokens are finite decimal numbers.
bool boxLineIsNumbers(std::string_view line, int count);
// Reads bounds line `axis` (0..2) of the box; with tilt, its third number
// is the tilt factor xy, xz or yz. The stored bounds of a tilted box are the
// bounding box's; they become the box's own when the third line is read.
void readBoxLine(std::string_view line, int axis, bool tilt, DumpBox& box);

// Scaled (fractional) coordinates to box coordinates.
Vec3 unscaleDumpPosition(const DumpBox& box, const float s[3]);

// What can be wrong with an atom line.
enum class DumpAtomFault { None, NoId, NegativeRadius, InfiniteRadius };

// Parses atom line `k` of a frame into `row` (kDumpRowWidth floats) and its
// id, which is k + 1 in a dump without ids: the order written is the identity.
DumpAtomFault parseDumpAtom(std::string_view text, const DumpColumns& columns, const DumpBox& box, int k, float* row,
                            std::int64_t& id);

// True when the line starts an "ITEM:" section.
inline bool isDumpItem(std::string_view line)
{
    return line.size() >= 5 && line.compare(0, 5, "ITEM:") == 0;
}

// The section name after "ITEM: ", e.g. "TIMESTEP" or "ATOMS id x y z".
std::string_view dumpItemName(std::string_view line);
