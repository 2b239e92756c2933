// granulux-bench-batch: a batch run with each image compressed on a worker
// thread while the next frame draws, against the same run written strictly
// one image after another, in the same process, taking turns.

#include "BatchRender.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

BatchTiming batch(const std::string& data, const fs::path& out, bool overlap, bool ascii, int width, int height)
{
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<std::string> args = {"-bf", data, "-o", (out / "f").string(),
                                     "-x", std::to_string(width), "-y", std::to_string(height)};
    if (!ascii)
        args.push_back("-noascii");
    CommandLineRequest request = parseCommandLine(args);
    BatchTiming timing;
    std::ostringstream log;
    if (runBatchRender(std::get<RunBatch>(request.actions.back()), request, log, {overlap, &timing}) != 0) {
        std::fprintf(stderr, "the batch run failed:\n%s", log.str().c_str());
        std::exit(1);
    }
    return timing;
}

void report(const char* name, const BatchTiming& t)
{
    double rendering = t.total - t.loading;
    std::printf("%-30s %6.2f frames/s  drawing %4.0f%%  reading back %3.0f%%  saving %4.0f%%  waiting %3.0f%%\n",
                name, t.frames / rendering, 100 * t.drawing / rendering, 100 * t.readingBack / rendering,
                100 * t.saving / rendering, 100 * t.finishing / rendering);
}

}  // namespace

int main(int argc, char** argv)
{
    int particles = 20000, frames = 50, runs = 2, width = 1280, height = 960;
    bool ascii = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--ascii")
            ascii = true;
        else if (a == "-n" && hasValue)
            particles = std::atoi(argv[++i]);
        else if (a == "-f" && hasValue)
            frames = std::atoi(argv[++i]);
        else if (a == "--runs" && hasValue)
            runs = std::atoi(argv[++i]);
    }
    fs::path dir = fs::temp_directory_path() / "granulux-bench";
    fs::create_directories(dir);
    // The user's stored settings must not change what is measured.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    std::string data = (dir / ("drum-" + std::to_string(particles) + "x" + std::to_string(frames) + ".dat.gz")).string();
    if (!fs::exists(data))
        run((bin / "granulux-gen").string() + " --scene drum -n " + std::to_string(particles) + " -f " +
            std::to_string(frames) + " --seed 7 " + data);

    BatchTiming overlapped, sequential;
    double bestOverlapped = 1e30, bestSequential = 1e30;
    for (int r = 0; r < runs; ++r) {
        BatchTiming s = batch(data, dir / "batch-out", false, ascii, width, height);
        if (s.total - s.loading < bestSequential)
            bestSequential = s.total - s.loading, sequential = s;
        BatchTiming o = batch(data, dir / "batch-out", true, ascii, width, height);
        if (o.total - o.loading < bestOverlapped)
            bestOverlapped = o.total - o.loading, overlapped = o;
    }
    fs::remove_all(dir / "batch-out");
    std::printf("run: %d particles x %d frames at %dx%d, %s, best of %d\n", particles, frames, width, height,
                ascii ? "PNG and ASCII dumps" : "PNG only", runs);
    report("written one after another", sequential);
    report("compressed while drawing", overlapped);
    std::printf("speed-up: %.2fx (target >= 1.60)\n", bestSequential / bestOverlapped);
    return 0;
}
