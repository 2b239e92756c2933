#pragma once

#include <string>

// What a particle data file holds, told by its content.
enum class DataFileKind { Particles, GzipParticles, Dump };

// Looks at the start of the file (through gzip when it is compressed): a
// dump starts with "ITEM:". A "*" pattern is taken as dumps. A file that
// cannot be read is judged by its name, so the load reports why.
DataFileKind detectDataFileKind(const std::string& name);
