#pragma once

#include <ostream>
#include <string>

class DataLock;
class ParticleSystem;

// The inputs granulux-inspect applies after a load; each prints what it
// stored, and returns false (with the reason on stderr) when it failed.
bool inspectDescriptor(ParticleSystem& system, DataLock& lock, const std::string& name, std::ostream& out);
bool inspectColorMap(ParticleSystem& system, const std::string& name, bool persistent, std::ostream& out);
bool inspectVectors(ParticleSystem& system, const std::string& name, std::ostream& out);
bool inspectSurfaceMap(ParticleSystem& system, DataLock& lock, const std::string& name, int resolution,
                       std::ostream& out);
