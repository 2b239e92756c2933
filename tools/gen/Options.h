#pragma once

#include <cstdint>
#include <string>

#include "WallWriter.h"

enum class SceneKind { kRandom, kDrum, kHopper };

struct Options {
    int particles = 1000;
    long long frames = 10;
    int columns = 13;
    std::uint64_t seed = 1;
    double frameStep = 0.01;
    bool preamble = true;
    bool dump = false;
    bool gzip = false;
    int level = 1;
    SceneKind scene = SceneKind::kRandom;
    // Walls written beside the output: OUTPUT's name without its endings,
    // then "_wall" (and "_<frame>" for walls that move) and the format's ending.
    WallFormat walls = WallFormat::kNone;
    std::string output;
};

struct CommandLine {
    Options options;
    bool help = false;
    // Empty unless the command line is wrong.
    std::string error;
};

CommandLine parseCommandLine(int argc, char** argv);

extern const char* const kUsage;
