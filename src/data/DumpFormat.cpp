/*
 * Turns the text of a dump into fixed-width rows of floats. The column names are first mapped to
 * row slots and the box lines read into a DumpBox; each atom line is then parsed against both.
 * Parsing an atom changes only the caller's row and id, so lines can be parsed in parallel once
 * the columns and the box are complete.
 */
#include "data/DumpFormat.h"

#include "data/NumberParse.h"
#include "data/ParticleRecord.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

struct Named {
    std::string_view name;
    int slot;
};

// The three spellings of positions, in the order they are preferred.
constexpr std::array<std::array<std::string_view, 3>, 3> kPositionNames{{
    {"x", "y", "z"},
    {"xu", "yu", "zu"},
    {"xs", "ys", "zs"},
}};
// Parallel to kPositionNames: entry i is the kind of row i there, so the two must be reordered
// together.
constexpr DumpPositions kPositionKinds[] = {DumpPositions::Plain, DumpPositions::Unwrapped, DumpPositions::Scaled};

// Both quaternion spellings share the same four slots, w first; table order decides which is tried
// first.
constexpr Named kOtherNames[] = {
    {"vx", kDumpVelocity},      {"vy", kDumpVelocity + 1},  {"vz", kDumpVelocity + 2}, {"omegax", kDumpOmega},
    {"omegay", kDumpOmega + 1}, {"omegaz", kDumpOmega + 2}, {"quatw", kDumpQuat},      {"quati", kDumpQuat + 1},
    {"quatj", kDumpQuat + 2},   {"quatk", kDumpQuat + 3},   {"quat1", kDumpQuat},      {"quat2", kDumpQuat + 1},
    {"quat3", kDumpQuat + 2},   {"quat4", kDumpQuat + 3},   {"radius", kDumpRadius},   {"type", kDumpType},
};

// The views point into `text`, which must outlive them. Runs of blanks give no empty names.
std::vector<std::string_view> splitNames(std::string_view text)
{
    std::vector<std::string_view> names;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            names.push_back(text.substr(start, i - start));
    }
    return names;
}

// With a repeated name the first column counts; the later ones stay skipped.
int columnOf(const std::vector<std::string_view>& names, std::string_view name)
{
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// Slots are written only once all three axes of one spelling are found, so "x y zs" maps nothing,
// while "id xs ys zs" gives columns 1 to 3 the slots 0 to 2 and the kind Scaled.
bool mapPositions(const std::vector<std::string_view>& names, DumpColumns& columns)
{
    for (std::size_t kind = 0; kind < kPositionNames.size(); ++kind) {
        int found[3];
        for (int axis = 0; axis < 3; ++axis)
            found[axis] = columnOf(names, kPositionNames[kind][static_cast<std::size_t>(axis)]);
        if (found[0] < 0 || found[1] < 0 || found[2] < 0)
            continue;
        for (int axis = 0; axis < 3; ++axis)
            columns.slots[static_cast<std::size_t>(found[axis])] = kDumpX + axis;
        columns.positions = kPositionKinds[kind];
        return true;
    }
    return false;
}

// Tests slots first to first + count - 1. One hit is enough: a dump with only vx counts as having
// velocities, and vy and vz keep the row's default of 0.
bool anyColumn(const DumpColumns& columns, int first, int count)
{
    for (int slot : columns.slots)
        if (slot >= first && slot < first + count)
            return true;
    return false;
}

}  // namespace

bool mapDumpColumns(std::string_view text, DumpColumns& columns, std::string& error)
{
    const std::vector<std::string_view> names = splitNames(text);
    columns = DumpColumns();
    columns.names = std::string(text);
    columns.slots.assign(names.size(), kDumpSkip);
    if (!mapPositions(names, columns)) {
        error = "the atoms have no positions (columns x y z, xs ys zs or xu yu zu)";
        return false;
    }
    for (const Named& n : kOtherNames) {
        int c = columnOf(names, n.name);
        // LAMMPS and LIGGGHTS spell quaternions differently; the first found wins.
        if (c >= 0 && !(n.slot >= kDumpQuat && n.slot < kDumpQuat + 4 && anyColumn(columns, n.slot, 1)))
            columns.slots[static_cast<std::size_t>(c)] = n.slot;
    }
    // A radius column wins over a diameter column; `diameters` then stays false, so the radius is
    // not halved.
    int diameter = columnOf(names, "diameter");
    if (diameter >= 0 && !anyColumn(columns, kDumpRadius, 1)) {
        columns.slots[static_cast<std::size_t>(diameter)] = kDumpRadius;
        columns.diameters = true;
    }
    int id = columnOf(names, "id");
    if (id >= 0)
        columns.slots[static_cast<std::size_t>(id)] = kDumpId;
    // The id slot is negative too but must be read, hence the comparison with kDumpSkip. For "id
    // type x y z vx mass" lastNeeded is 5, and mass is never looked at.
    for (std::size_t c = 0; c < columns.slots.size(); ++c)
        if (columns.slots[c] != kDumpSkip)
            columns.lastNeeded = static_cast<int>(c);
    columns.ids = id >= 0;
    columns.types = anyColumn(columns, kDumpType, 1);
    columns.radii = anyColumn(columns, kDumpRadius, 1);
    columns.velocities = anyColumn(columns, kDumpVelocity, 3);
    columns.rotations = anyColumn(columns, kDumpOmega, 3);
    columns.orientations = anyColumn(columns, kDumpQuat, 4);
    return true;
}

std::string missingDumpQuantities(const DumpColumns& columns)
{
    std::string text;
    auto add = [&](bool has, const char* name) {
        if (!has)
            text += (text.empty() ? "" : ", ") + std::string(name);
    };
    add(columns.orientations, "orientations");
    add(columns.velocities, "velocities");
    add(columns.rotations, "angular velocities");
    return text;
}

void defaultDumpRow(float row[kDumpRowWidth])
{
    std::fill(row, row + kDumpRowWidth, 0.0f);
    // With w = 1 and the rest 0 this is the identity, so atoms without quaternion columns come out
    // unrotated.
    row[kDumpQuat] = 1.0f;
}

bool boxLineIsNumbers(std::string_view line, int count)
{
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos)
            return false;
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        // strtod needs a terminated string, which a view into the line is not.
        const std::string token(line.substr(at, end - at));
        char* stop = nullptr;
        const double value = std::strtod(token.c_str(), &stop);
        // The whole token must be consumed, so "1.5x" fails, and so does "1e999", which overflows
        // to infinity.
        if (*stop != '\0' || !std::isfinite(value) || token.find_first_of("nNiI") != std::string::npos)
            return false;
        at = end;
    }
    return true;
}

void readBoxLine(std::string_view line, int axis, bool tilt, DumpBox& box)
{
    const char* p = line.data();
    const char* end = p + line.size();
    double low = 0, high = 0, t = 0;
    p = parseDouble(p, end, low);
    p = parseDouble(p, end, high);
    if (tilt)
        parseDouble(p, end, t);
    box.low[axis] = low;
    box.high[axis] = high;
    if (!tilt)
        return;
    (axis == 0 ? box.xy : axis == 1 ? box.xz : box.yz) = t;
    // The x correction needs xy and xz from the first two lines, so the lines must be read in axis
    // order, and the correction made once per box.
    if (axis != 2)
        return;
    // The lines gave the bounding box of the tilted cell; take its edges back.
    box.low[0] -= std::min({0.0, box.xy, box.xz, box.xy + box.xz});
    // For example, x bounds -2 to 13 with xy = 3 and xz = -2: the smallest shift is -2 and the
    // largest 3, so the cell's own edge runs from 0 to 10.
    box.high[0] -= std::max({0.0, box.xy, box.xz, box.xy + box.xz});
    box.low[1] -= std::min(0.0, box.yz);
    box.high[1] -= std::max(0.0, box.yz);
}

// The tilts shift x by the y and z fractions, and y by the z fraction. With x from 0 to 10, xy = 3
// and s = (0.5, 0.5, 0), x is 5 + 1.5 = 6.5.
Vec3 unscaleDumpPosition(const DumpBox& b, const float s[3])
{
    const double x = b.low[0] + s[0] * (b.high[0] - b.low[0]) + s[1] * b.xy + s[2] * b.xz;
    const double y = b.low[1] + s[1] * (b.high[1] - b.low[1]) + s[2] * b.yz;
    const double z = b.low[2] + s[2] * (b.high[2] - b.low[2]);
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// Needs columns that mapDumpColumns accepted. On NoId the row is only partly filled and not yet
// converted.
DumpAtomFault parseDumpAtom(std::string_view text, const DumpColumns& columns, const DumpBox& box, int k, float* row,
                            std::int64_t& id)
{
    defaultDumpRow(row);
    id = k + 1;
    const char* p = text.data();
    const char* end = p + text.size();
    for (int c = 0; c <= columns.lastNeeded; ++c) {
        const int slot = columns.slots[static_cast<std::size_t>(c)];
        // Columns are read strictly in sequence, so a skipped one must still move p on; otherwise
        // its number would land in the next slot.
        if (slot >= 0)
            p = parseFloat(p, end, row[slot]);
        else if (slot == kDumpId && !parseInteger(p, end, id))
            return DumpAtomFault::NoId;
        else if (slot == kDumpSkip)
            p = skipNumber(p, end);
    }
    // Waits for the end of the loop because x depends on all three fractions, whose columns may
    // come in any order.
    if (columns.positions == DumpPositions::Scaled) {
        const Vec3 u = unscaleDumpPosition(box, row + kDumpX);
        row[kDumpX] = u.x, row[kDumpX + 1] = u.y, row[kDumpX + 2] = u.z;
    }
    if (columns.diameters)
        row[kDumpRadius] *= 0.5f;
    // Turned into the stored angle and axis here, on the parsing threads.
    float unit[4];
    unitQuaternion(row + kDumpQuat, unit);
    const Orientation o = orientationFromQuaternion(unit);
    row[kDumpQuat] = o.angle, row[kDumpQuat + 1] = o.x, row[kDumpQuat + 2] = o.y, row[kDumpQuat + 3] = o.z;
    // Tested before the sign because NaN also fails isfinite, whereas NaN < 0 is false and would
    // pass as None.
    if (!std::isfinite(row[kDumpRadius]))
        return DumpAtomFault::InfiniteRadius;
    return row[kDumpRadius] < 0 ? DumpAtomFault::NegativeRadius : DumpAtomFault::None;
}

std::string_view dumpItemName(std::string_view line)
{
    // Drops the five characters of "ITEM:" without checking them; the min keeps a shorter line
    // from being cut past its end, which is undefined for a view.
    line.remove_prefix(std::min<std::size_t>(5, line.size()));
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}
