#pragma once

#include <string>

class Graph;
class ParticleSystem;

// The quantities a particle's graph can show, in the order of the dialog.
constexpr int kHistoryQuantities = 9;

// "X Coordinate" ... "Lambda-Dot"; empty for a number out of range.
std::string quantityName(int quantity);

// Particle `particle`'s quantity over its frames against the frame times,
// labelled "Time" and "PID <n> <quantity>". Frames where the particle is
// absent (runs whose particles come and go) are gaps. False, leaving the
// graph as it was, when there is no such particle or quantity.
bool showParticleHistory(const ParticleSystem& system, int particle, int quantity, Graph& graph);
