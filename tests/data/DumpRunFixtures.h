#pragma once

// Dump runs as simulations write them, in one file or a pattern of files,
// plain or gzip.

#include "GzipBytes.h"
#include "TestFiles.h"
#include "data/MemoryBudget.h"
#include "data/ParticleDataReader.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

enum class Columns { Full, Scaled, NoIds };

// The atoms of frame f: `first` at the start, three more every other frame;
// every seventh leaves in odd frames. Ids are written shuffled (but for a
// dump without ids, whose order is the identity), every atom moves, turns
// and spins; CR LF ends and a blank line inside frame 3's atoms put the
// spans' edges where a read back could slip.
inline std::string dumpFrame(int f, int first, Columns columns)
{
    std::vector<int> ids;
    for (int id = 1; id <= first + 3 * (f / 2); ++id)
        if (columns == Columns::NoIds || id % 7 != 0 || f % 2 == 0)
            ids.push_back(id);
    if (columns != Columns::NoIds)
        std::shuffle(ids.begin(), ids.end(), std::mt19937(static_cast<unsigned>(f)));
    const char* names[] = {"type id x y z vx vy vz omegax omegay omegaz quatw quati quatj quatk radius",
                           "id type xs ys zs vx vy vz diameter", "x y z vx vy vz"};
    std::ostringstream text;
    text.precision(7);
    text << "ITEM: TIMESTEP\r\n" << 1000 * f << "\r\nITEM: NUMBER OF ATOMS\r\n" << ids.size() << "\r\n";
    text << "ITEM: BOX BOUNDS pp pp pp\r\n0 2\r\n-1 1\r\n0 4\r\n";
    text << "ITEM: ATOMS " << names[static_cast<int>(columns)] << "\r\n";
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const int id = ids[k];
        const double a = 0.1 * id + 0.05 * f;
        if (f == 3 && k == ids.size() / 2)
            text << "\r\n";
        if (columns == Columns::Full)
            text << id % 3 + 1 << ' ' << id << ' ' << 0.1 * id << ' ' << std::sin(a) << ' ' << 0.02 * f << ' ' << id
                 << ' ' << -f << " 0.5 " << 0.1 * id << ' ' << f << " 1 " << std::cos(a) << ' ' << std::sin(a)
                 << " 0 0 " << 0.01 + 0.001 * (id % 3);
        else if (columns == Columns::Scaled)
            text << id << ' ' << id % 2 + 1 << ' ' << 0.01 * id << ' ' << 0.5 + 0.4 * std::sin(a) << ' ' << 0.01 * f
                 << ' ' << id << ' ' << -f << " 0.5 " << 0.02 + 0.001 * (id % 3);
        else
            text << 0.1 * id << ' ' << std::sin(a) << ' ' << 0.02 * f << ' ' << id << ' ' << -f << " 0.5";
        text << "\r\n";
    }
    return text.str();
}

// The file of a pattern whose first frame is f.
inline std::string patternFile(int f, int gzip)
{
    return "dump" + std::to_string(1000 * f) + (gzip ? ".txt.gz" : ".txt");
}

// The run in one file (`perFile` 0), or in files of `perFile` frames, plain
// or gzip at level `gzip`; the name to load.
inline std::string writeDump(const TempDir& dir, int frames, int first, Columns columns, int perFile, int gzip = 0)
{
    auto write = [&](const std::string& name, const std::string& text) {
        return dir.write(name, gzip ? gzipBytes(text, gzip) : text);
    };
    std::string text;
    for (int f = 0; f < frames; ++f) {
        text += dumpFrame(f, first, columns);
        if (perFile > 0 && ((f + 1) % perFile == 0 || f + 1 == frames)) {
            write(patternFile(f - f % perFile, gzip), text);
            text.clear();
        }
    }
    if (perFile > 0)
        return dir.file(gzip ? "dump*.txt.gz" : "dump*.txt");
    return write(gzip ? "run.dump.gz" : "run.dump", text);
}

inline int particlesAt(int frame, int first)
{
    return first + 3 * (frame / 2);
}

// The budget for the records of n particles and `blocks` frames of them
// (each particle with its present flag); the default again afterwards.
class DumpBudget {
public:
    DumpBudget(int n, double blocks) { MemoryBudget::setBytes(bytes(n, blocks)); }
    ~DumpBudget() { MemoryBudget::setBytes(0); }
    static std::uint64_t bytes(int n, double blocks)
    {
        return ParticleDataReader::particleBytes(n) +
            static_cast<std::uint64_t>(blocks * n * (FrameStore::kFloatsPerParticle * 4 + 1));
    }
};
