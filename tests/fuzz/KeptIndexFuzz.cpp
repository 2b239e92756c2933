// A kept index: decoded; when sound, made the index of a small run of ours
// (its name and identity put in) and the run opened from it by a fresh load,
// its frames then read back by the spans the input gave.

#include "FuzzSupport.h"

#include "data/KeptIndex.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

const std::string& runFile()
{
    static const std::string path = [] {
        std::string text;
        for (int f = 0; f < 4; ++f) {
            text += "* " + std::to_string(f) + "\n";
            for (int i = 0; i < 3; ++i)
                text += std::to_string(i) + " " + std::to_string(f) + " 0 1 0 0 0 1 0 0 0 0 1\n";
        }
        setenv("XDG_CACHE_HOME", (inputFolder() + "/cache").c_str(), 1);
        KeptIndex::setWanted(true);
        return writeInput("run.dat", text);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& run = runFile();
    KeptRun kept;
    std::string why;
    if (!KeptIndex::decode(inputText(data, size), kept, why))
        return 0;
    kept.index->fileName = run;
    if (!fileIdentity(run, kept.index->identity))
        return 0;
    const std::string bytes = KeptIndex::encode(kept);
    if (!KeptIndex::decode(bytes, kept, why))
        return 0;
    std::filesystem::create_directories(KeptIndex::folder());
    std::ofstream(KeptIndex::pathFor(run), std::ios::binary | std::ios::trunc) << bytes;
    FuzzRun fuzz;
    if (loadRun(fuzz, run))
        readBackRun(fuzz.system);
    return 0;
}
