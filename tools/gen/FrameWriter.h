#pragma once

#include "Scene.h"
#include "Sink.h"

#include <string>
#include <vector>

// Formats frames as text into a large buffer and hands it to the sink in big
// blocks.
class FrameWriter {
public:
    // columns is 13 (quaternion) or 12 (three angles); a dump (LAMMPS text,
    // ids from 1, spins in the world frame) ignores it.
    FrameWriter(Sink& sink, int columns, bool dump = false);
    // A short line of its own (well under the buffer size); the newline is added.
    bool writeLine(const std::string& text);
    // Frame `step` (its timestep, in a dump) at `time`.
    bool writeFrame(long long step, double time, const std::vector<Particle>& particles);
    bool flush();

private:
    bool makeRoom(std::size_t bytes);
    char* writeParticle(char* out, const Particle& p) const;
    bool writeDumpHeader(long long step, const std::vector<Particle>& particles);
    char* writeAtom(char* out, std::size_t id, const Particle& p) const;

    Sink& sink;
    int columns;
    bool dump;
    std::vector<char> buffer;
    std::size_t used = 0;
};
