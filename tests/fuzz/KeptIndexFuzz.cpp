// A kept index: decoded; when sound, made the index of a small run of ours
// (gzip when it has access points; its name and identity put in) and the
// run opened from it by a fresh load, its frames then read back by the spans
// and points the input gave.

#include "FuzzSupport.h"

#include "data/KeptIndex.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <zlib.h>

namespace {

std::string runText()
{
    std::string text;
    for (int f = 0; f < 4; ++f) {
        text += "* " + std::to_string(f) + "\n";
        for (int i = 0; i < 3; ++i)
            text += std::to_string(i) + " " + std::to_string(f) + " 0 1 0 0 0 1 0 0 0 0 1\n";
    }
    return text;
}

void keepIndexes()
{
    setenv("XDG_CACHE_HOME", (inputFolder() + "/cache").c_str(), 1);
    KeptIndex::setWanted(true);
}

// The small run as plain text, or gzip for an index with access points.
const std::string& runFile(bool gzip)
{
    static const std::string plain = [] {
        keepIndexes();
        return writeInput("run.dat", runText());
    }();
    static const std::string packed = [] {
        keepIndexes();
        const std::string path = inputFolder() + "/run.dat.gz";
        gzFile out = gzopen(path.c_str(), "wb");
        const std::string text = runText();
        gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
        gzclose(out);
        return path;
    }();
    return gzip ? packed : plain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    KeptRun kept;
    std::string why;
    if (!KeptIndex::decode(inputText(data, size), kept, why))
        return 0;
    const std::string& run = runFile(kept.gzip);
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
