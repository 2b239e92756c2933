// A kept index: decoded; when sound, made the index of a small run of ours
// or a small dump (gzip when it has access points; its name and identity put
// in, for a dump as its only file) and the run opened from it by a fresh
// load, its frames then read back by the spans, entries and points the
// input gave.

#include "FuzzSupport.h"

#include "data/DumpFrameSource.h"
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

std::string dumpText()
{
    std::string text;
    for (int f = 0; f < 4; ++f) {
        text += "ITEM: TIMESTEP\n" + std::to_string(100 * f) + "\nITEM: NUMBER OF ATOMS\n3\n";
        text += "ITEM: BOX BOUNDS pp pp pp\n0 1\n0 1\n0 1\nITEM: ATOMS id type x y z radius\n";
        for (int i = 1; i <= 3; ++i)
            text += std::to_string(i) + " 1 0." + std::to_string(i) + " 0." + std::to_string(f) + " 0 0.01\n";
    }
    return text;
}

void writeGzip(const std::string& path, const std::string& text)
{
    gzFile out = gzopen(path.c_str(), "wb");
    gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    gzclose(out);
}

// The small run of our format or dump, plain or gzip, written once.
const std::string& inputFile(bool dump, bool gzip)
{
    static std::string paths[2][2];
    std::string& path = paths[dump ? 1 : 0][gzip ? 1 : 0];
    if (path.empty()) {
        keepIndexes();
        const std::string name = dump ? "run.dump" : "run.dat";
        const std::string text = dump ? dumpText() : runText();
        if (gzip) {
            path = inputFolder() + "/" + name + ".gz";
            writeGzip(path, text);
        } else {
            path = writeInput(name, text);
        }
    }
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    KeptRun kept;
    std::string why;
    if (!KeptIndex::decode(inputText(data, size), kept, why))
        return 0;
    const std::string& run = inputFile(kept.dump != nullptr, kept.gzip);
    kept.index->fileName = run;
    if (!fileIdentity(run, kept.index->identity))
        return 0;
    if (kept.dump) {
        if (kept.dump->index->files->size() != 1)
            return 0;
        kept.dump->index->files = std::make_shared<std::vector<IndexedFile>>(1, IndexedFile{run, kept.index->identity});
        if (kept.gzip)
            std::const_pointer_cast<FrameIndex>((*kept.dump->index->gzipFiles)[0])->identity = kept.index->identity;
    }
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
