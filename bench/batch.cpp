// granulux-bench-batch: a batch run with the images compressed on writer
// threads while the next frames draw, against the same run written strictly
// one image after another, in the same process, taking turns, for two
// pictures of the same run.

#include "app/BatchRender.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Where the camera looks from. A batch run without "-cam" frames the whole
// run, which for this long drum leaves nine tenths of the picture white; a
// film is framed on the bed, with particles across the picture.
struct Framing {
    const char* name;
    std::vector<std::string> camera;
};

const Framing kFramings[] = {
    {"whole run in view (no -cam)", {}},
    {"bed from the side (-cam 0.3 -0.02 0.1 0 -0.04 0)", {"-cam", "0.3", "-0.02", "0.1", "0", "-0.04", "0"}},
};

struct Settings {
    int particles = 20000, frames = 50, runs = 2, width = 1280, height = 960;
    bool ascii = false;
};

// The three ways a run's pictures leave: PNGs one after another, PNGs
// compressed while the next frame draws, and one MP4 film encoded likewise.
enum Way { sequentialPng, overlappedPng, film, wayCount };

BatchTiming batch(const std::string& data, const fs::path& out, Way way, const Settings& settings,
                  const Framing& framing)
{
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<std::string> args = {"-bf", data,
                                     "-o",  (out / "f").string(),
                                     "-x",  std::to_string(settings.width),
                                     "-y",  std::to_string(settings.height)};
    if (!settings.ascii)
        args.push_back("-noascii");
    if (way == film)
        args.insert(args.end(), {"-video", (out / "film.mp4").string(), "-nopng"});
    args.insert(args.end(), framing.camera.begin(), framing.camera.end());
    CommandLineRequest request = parseCommandLine(args);
    BatchTiming timing;
    std::ostringstream log;
    const BatchOptions options{way != sequentialPng, &timing};
    if (runBatchRender(std::get<RunBatch>(request.actions.back()), request, log, options) != 0) {
        std::fprintf(stderr, "the batch run failed:\n%s", log.str().c_str());
        std::exit(1);
    }
    return timing;
}

double renderingTime(const BatchTiming& t)
{
    return t.total - t.loading;
}

void report(const char* name, const BatchTiming& t)
{
    double rendering = renderingTime(t);
    std::printf("  %-30s %6.2f frames/s  drawing %4.0f%%  reading back %3.0f%%  saving %4.0f%%  waiting %3.0f%%\n",
                name, t.frames / rendering, 100 * t.drawing / rendering, 100 * t.readingBack / rendering,
                100 * t.saving / rendering, 100 * t.finishing / rendering);
}

// Every way of writing, taking turns, best of the runs.
void measure(const std::string& data, const fs::path& out, const Settings& settings, const Framing& framing)
{
    BatchTiming best[wayCount];
    for (int r = 0; r < settings.runs; ++r)
        for (int way = 0; way < wayCount; ++way) {
            BatchTiming t = batch(data, out, static_cast<Way>(way), settings, framing);
            if (r == 0 || renderingTime(t) < renderingTime(best[way]))
                best[way] = t;
        }
    std::printf("%s\n", framing.name);
    report("written one after another", best[sequentialPng]);
    report("compressed while drawing", best[overlappedPng]);
    report("MP4 film (-video, -nopng)", best[film]);
    std::printf("  speed-up: %.2fx; the film against the PNGs while drawing: %.2fx\n",
                renderingTime(best[sequentialPng]) / renderingTime(best[overlappedPng]),
                renderingTime(best[overlappedPng]) / renderingTime(best[film]));
}

}  // namespace

int main(int argc, char** argv)
{
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--ascii")
            settings.ascii = true;
        else if (a == "-n" && hasValue)
            settings.particles = std::atoi(argv[++i]);
        else if (a == "-f" && hasValue)
            settings.frames = std::atoi(argv[++i]);
        else if (a == "--runs" && hasValue)
            settings.runs = std::atoi(argv[++i]);
    }
    fs::path dir = fs::temp_directory_path() / "granulux-bench";
    fs::create_directories(dir);
    // The user's stored settings must not change what is measured.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    std::string count = std::to_string(settings.particles), frames = std::to_string(settings.frames);
    std::string data = (dir / ("drum-" + count + "x" + frames + ".dat.gz")).string();
    if (!fs::exists(data))
        run((bin / "granulux-gen").string() + " --scene drum -n " + count + " -f " + frames + " --seed 7 " + data);

    std::printf("run: %d particles x %d frames at %dx%d, %s, best of %d\n", settings.particles, settings.frames,
                settings.width, settings.height, settings.ascii ? "PNG and ASCII dumps" : "PNG only", settings.runs);
    for (const Framing& framing : kFramings)
        measure(data, dir / "batch-out", settings, framing);
    fs::remove_all(dir / "batch-out");
    std::printf("targets: the side view at least 1.60x; the film at least 1.00x\n");
    return 0;
}
