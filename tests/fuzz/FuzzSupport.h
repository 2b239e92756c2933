#pragma once

// What the fuzz targets share: the input as a file that a reader opens by
// name, and background jobs run to their end on the reader's own worker.

#include "data/DataLock.h"
#include "data/ParticleDataReader.h"
#include "data/ParticleSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

inline std::string_view inputText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The folder of this process's input files (under $TMPDIR), removed at exit.
const std::string& inputFolder();

// Writes the bytes to `name` in the input folder, replacing the last input of
// that name, and returns its path.
std::string writeInput(const std::string& name, std::string_view bytes);

// A particle model of its own per input: nothing is left from the last one
// but the global frame store, which the next fresh load replaces.
struct FuzzRun {
    DataLock lock;
    ParticleSystem system{lock};
};

// Waits until the reader's job has finished.
void waitForJob(const ParticleDataReader& reader);

// A fresh load of `path` by the reader that the program would choose, run to
// its end; false when it failed.
bool loadRun(FuzzRun& run, const std::string& path);

// Loads a small well-formed run (four particles, three frames) for the
// inputs that apply to loaded particles.
void loadSmallRun(FuzzRun& run);

// Reads what a loaded run offers the rest of the program (the data report and
// the text of its first and last frame), as a view or the clipboard would.
void readBackRun(const ParticleSystem& system);
