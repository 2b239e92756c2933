// granulux-inspect: loads a particle data file through the program's own
// background loader, applies descriptors and other inputs to it, and prints
// what was stored.

#include "Extras.h"
#include "data/FilePattern.h"
#include "data/GzParticleDataReader.h"
#include "data/KeptIndex.h"
#include "data/MemoryBudget.h"
#include "data/ParticleSystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Holds the choices that main() acts on after parsing; an empty string means that input was not
// asked for. The memory budget and the kept index are not here, because parseOptions() applies
// them directly.
struct Options {
    std::string file;
    std::string append;
    // -1 means no cancelling, as 0 is a value the option accepts.
    int cancelAfter = -1;
    int frameText = -1;
    std::string descriptor;
    std::string colorMap;
    bool persistent = true;
    std::string vectors;
    std::string surfaceMap;
    int resolution = 10;
};

const char* kUsage =
    "usage: granulux-inspect FILE [options]\n"
    "  Loads FILE (plain or gzip; our format or a LAMMPS/LIGGGHTS dump, or a quoted\n"
    "  pattern of dumps such as 'post/dump*.liggghts') and prints the data report\n"
    "  and the load time.\n"
    "  --append FILE2         then loads FILE2 as additional frames of the same particles\n"
    "  --cancel-after K       cancels the load once K frames are in\n"
    "  --descriptor XML       applies a particle descriptor and prints the shapes each particle took\n"
    "  --colormap FILE        loads a colour map (persistent unless --nonpersistent)\n"
    "  --vectors FILE         loads a vector file\n"
    "  --surfacemap FILE      loads a surface-map file with --resolution M (default 10) cells a side\n"
    "  --frame-text K         prints frame K (from 1, as image names count) as text in the 13-column layout\n"
    "  --membudget MB         memory the frames may take before they are streamed from disk\n"
    "                         (default: half of the physical memory)\n"
    "  --keep-index           opens FILE from its index kept in $XDG_CACHE_HOME/granulux/\n"
    "                         (else ~/.cache/granulux/), or reads it whole and keeps its index\n";

// Accepts a whole decimal number from 0 to the largest 32-bit int and leaves out untouched
// otherwise. For "12x" the end pointer stops at the x, and for an empty text it never moves, so
// both are refused.
bool parseCount(const char* text, int& out)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 2147483647L)
        return false;
    out = static_cast<int>(v);
    return true;
}

// 0 when the options were read; otherwise the exit code.
int parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value but stands last fails its own test and falls through to the
        // "unknown or incomplete" message.
        bool hasValue = i + 1 < argc;
        if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            // Negative so that main() can tell help, which exits with 0, from the 0 that means
            // carry on.
            return -1;
        } else if (a == "--append" && hasValue) {
            o.append = argv[++i];
        } else if (a == "--cancel-after" && hasValue) {
            // In the returns below, the comma operator prints the message first and then yields
            // the exit code 2.
            if (!parseCount(argv[++i], o.cancelAfter))
                return std::cerr << "granulux-inspect: --cancel-after needs a frame count\n", 2;
        } else if (a == "--frame-text" && hasValue) {
            // parseCount() lets 0 through, but frames are numbered from 1 here.
            if (!parseCount(argv[++i], o.frameText) || o.frameText < 1)
                return std::cerr << "granulux-inspect: --frame-text needs a frame number from 1\n", 2;
        } else if (a == "--resolution" && hasValue) {
            if (!parseCount(argv[++i], o.resolution) || o.resolution < 1 || o.resolution > 4096)
                return std::cerr << "granulux-inspect: --resolution needs a grid size from 1 to 4096\n", 2;
        } else if (a == "--membudget" && hasValue) {
            std::uint64_t bytes = 0;
            if (!MemoryBudget::parseMegabytes(argv[++i], bytes))
                return std::cerr << "granulux-inspect: --membudget needs a size in MB above 0\n", 2;
            // Takes effect during parsing, and so before the first load begins.
            MemoryBudget::setBytes(bytes);
        } else if (a == "--keep-index") {
            KeptIndex::setWanted(true);
        } else if (a == "--descriptor" && hasValue) {
            o.descriptor = argv[++i];
        } else if (a == "--colormap" && hasValue) {
            o.colorMap = argv[++i];
        } else if (a == "--nonpersistent") {
            o.persistent = false;
        } else if (a == "--vectors" && hasValue) {
            o.vectors = argv[++i];
        } else if (a == "--surfacemap" && hasValue) {
            o.surfaceMap = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            return std::cerr << "granulux-inspect: unknown or incomplete option " << a << "\n" << kUsage, 2;
        } else if (o.file.empty()) {
            // A lone "-" also arrives here as a file name, since an option must have at least two
            // characters.
            o.file = a;
        } else {
            return std::cerr << "granulux-inspect: more than one input file\n" << kUsage, 2;
        }
    }
    // Options alone are not enough: without an input file the usage text is the error message.
    if (o.file.empty())
        return std::cerr << kUsage, 2;
    return 0;
}

// Runs one load to its end; false (with the reason on stderr) when it failed.
bool load(ParticleSystem& system, DataLock& lock, const std::string& name, bool fresh, int cancelAfter)
{
    auto reader = makeDataReader(lock, name);
    // The hook is set before the load starts, so no committed frame is missed. It refers to the
    // local reader, which stays alive until the loop below has seen finished. With a limit of 3,
    // the calls reporting 1 and 2 frames pass and the one reporting 3 asks for the cancel.
    if (cancelAfter >= 0)
        reader->progressHook = [&reader, cancelAfter](LoadPhase phase, int frames) {
            if (phase == LoadPhase::FrameCommitted && frames >= cancelAfter)
                reader->requestCancel();
        };
    // A fresh load is for the first file; an additional one adds frames to the particles already
    // there.
    bool started = fresh ? reader->startFreshLoad(system, name) : reader->startAdditionalLoad(system, name);
    if (!started) {
        std::cerr << "granulux-inspect: cannot start loading \"" << name << "\"\n";
        return false;
    }
    // The notice and the failure are read only after the reader has finished.
    while (!reader->finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A notice is passed on to the user but does not make the load fail.
    if (!reader->notice().empty())
        std::cerr << "granulux-inspect: " << reader->notice() << "\n";
    if (!reader->failure().empty()) {
        std::cerr << "granulux-inspect: " << reader->failure() << "\n";
        return false;
    }
    return true;
}

// The bytes of a file, or of every file a pattern of dumps names.
std::uintmax_t inputBytes(const std::string& name)
{
    std::vector<std::string> files;
    std::string unmatched;
    // A plain name, or a pattern that cannot be expanded, is taken as the one file to measure.
    if (name.empty() || !isFilePattern(name) || !expandFilePattern(name, files, unmatched))
        files = {name};
    std::uintmax_t bytes = 0;
    for (const std::string& file : files) {
        std::error_code error;
        // An empty name, a missing file or a directory adds nothing. Passing an error code keeps
        // the filesystem calls from throwing over a file that cannot be examined.
        if (!file.empty() && std::filesystem::is_regular_file(file, error))
            bytes += std::filesystem::file_size(file, error);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    // 0 falls through to the load; help turns from -1 into a successful exit, and other codes are
    // returned as they are.
    if (int code = parseOptions(argc, argv, o))
        return code < 0 ? 0 : code;

    // Declared before the system, which is built with it, so that the lock is destroyed last.
    DataLock lock;
    ParticleSystem system(lock);
    // Points at a local of main(), so it is valid only while main() runs.
    g_particleSystem = &system;

    // A steady clock is not moved by changes to the system time. The measured span covers both
    // loads but none of the extra inputs below.
    auto start = std::chrono::steady_clock::now();
    bool ok = load(system, lock, o.file, true, o.cancelAfter);
    // Appending needs the particles of the first load, so it is skipped when that failed. The
    // cancel limit applies to the first load alone.
    if (ok && !o.append.empty())
        ok = load(system, lock, o.append, false, -1);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Nothing loaded: the failure said why, and a report would be of nothing.
    if (!ok && system.particleCount() <= 0)
        return 1;

    // The extras run before the report is built, but their text is held here and printed after it.
    std::ostringstream extras;
    // The call stands left of the && so that it runs even when something earlier failed; ok stays
    // false once it is false.
    if (!o.descriptor.empty())
        ok = inspectDescriptor(system, lock, o.descriptor, extras) && ok;
    if (!o.colorMap.empty())
        ok = inspectColorMap(system, o.colorMap, o.persistent, extras) && ok;
    if (!o.vectors.empty())
        ok = inspectVectors(system, o.vectors, extras) && ok;
    if (!o.surfaceMap.empty())
        ok = inspectSurfaceMap(system, lock, o.surfaceMap, o.resolution, extras) && ok;

    std::string report = system.buildDataReport();
    // Adds a newline only where the report lacks one. The empty test comes first because back() on
    // an empty string is undefined.
    std::cout << report << (report.empty() || report.back() != '\n' ? "\n" : "");
    std::uintmax_t bytes = 0;
    for (const std::string& name : {o.file, o.append})
        bytes += inputBytes(name);
    // Counts the bytes as they lie on disk, so a gzip file is measured compressed. 250,000,000
    // bytes in 2 s print as 125.0 MB/s, and a time of zero prints 0.0 instead of dividing by it.
    std::printf("Load time: %.3f s, %.1f MB/s\n", seconds, seconds > 0 ? bytes / 1e6 / seconds : 0.0);
    std::fflush(stdout);
    {
        // Held only within this block, so it is free again when the frame text takes the same lock
        // below.
        std::lock_guard<DataLock> hold(lock);
        const std::string streaming = streamingNote(system.frameStore());
        if (!streaming.empty())
            std::cout << streaming << "\n";
    }
    std::cout << extras.str();
    if (o.frameText >= 1) {
        // The option counts from 1 and the system from 0. With 5 frames loaded, 5 prints index 4
        // and 6 is refused.
        if (o.frameText > system.frameCount()) {
            std::cerr << "granulux-inspect: frame " << o.frameText << " is not loaded (" << system.frameCount()
                      << " frames)\n";
            return 1;
        }
        std::lock_guard<DataLock> hold(lock);
        system.writeFrameText(o.frameText - 1, std::cout);
    }
    // A load or extra input that failed gives exit code 1 even though the report was printed.
    return ok ? 0 : 1;
}
