#pragma once

#include "Scene.h"
#include "Sink.h"

#include <string>
#include <vector>

// Formats frames as text into a large buffer and hands it to the sink in big
// blocks.
class FrameWriter {
public:
    // columns is 13 (quaternion) or 12 (three angles).
    FrameWriter(Sink& sink, int columns);
    // A short line of its own (well under the buffer size); the newline is added.
    bool writeLine(const std::string& text);
    bool writeFrame(double time, const std::vector<Particle>& particles);
    bool flush();

private:
    bool makeRoom(std::size_t bytes);
    char* writeParticle(char* out, const Particle& p) const;

    Sink& sink;
    int columns;
    std::vector<char> buffer;
    std::size_t used = 0;
};
