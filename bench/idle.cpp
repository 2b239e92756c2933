// granulux-bench-idle: the idle loop's pictures per second on the headless
// surface at 1280x960, through the same command line, start-up and idle
// passes as the window, with no swap to a screen. bench/window.sh sets it
// against the window under Xvfb.

#include "app/FileSettingsStore.h"
#include "app/ViewerApp.h"
#include "platform/headless/ConsolePlatform.h"
#include "platform/headless/HeadlessSurface.h"
#include "render/GLWindow.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <malloc.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1280, kHeight = 960;

struct Options {
    std::vector<std::string> commandLine;
    double seconds = 5;
};

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            options.seconds = std::atof(argv[++i]);
        else
            options.commandLine.push_back(a);
    }
    return options;
}

bool pass(ViewerApp& app, GLSurface& surface, int& drawn)
{
    ViewerApp::Pass result = app.idlePass(surface);
    drawn += result == ViewerApp::Pass::Drawn;
    return result != ViewerApp::Pass::Failed && result != ViewerApp::Pass::Stopped;
}

// Pictures drawn by idle passes over at least `seconds`, per second.
double measure(ViewerApp& app, GLSurface& surface, double seconds)
{
    int drawn = 0;
    auto start = Clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        if (!pass(app, surface, drawn))
            return 0;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return drawn / elapsed;
}

// Seconds until the run and its descriptor are read, or -1 when the loop
// stopped first.
double waitForLoad(ViewerApp& app, GLSurface& surface)
{
    auto start = Clock::now();
    int drawn = 0;
    while (app.view.jobs.dataLoader || app.view.jobs.descriptorParser)
        if (!pass(app, surface, drawn))
            return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int run(const Options& options)
{
    std::string error;
    auto surface = HeadlessSurface::create(kWidth, kHeight, 0, error);
    if (!surface)
        return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    GLWindow window(*surface);
    if (!window.InitGL())
        return std::fprintf(stderr, "no GL context\n"), 1;
    window.Resize(kWidth, kHeight);
    FileSettingsStore settings(FileSettingsStore::defaultFolder());
    ConsolePlatform platform(std::cerr);
    ViewerApp app(platform, settings);
    CommandLineRequest request = parseCommandLine(options.commandLine);
    if (!request.completed)
        return std::fprintf(stderr, "%s\n", request.error.c_str()), 2;
    app.start(window, *surface, request);
    double loadSeconds = waitForLoad(app, *surface);
    if (loadSeconds < 0)
        return std::fprintf(stderr, "the idle loop stopped while loading\n"), 1;
    // The first pictures after the load build the frame's batches.
    measure(app, *surface, 1);
    double rate = measure(app, *surface, options.seconds);
    if (rate == 0)
        return std::fprintf(stderr, "the idle loop stopped\n"), 1;
    std::printf("headless: %.2f pictures/s at %dx%d over %.0f s (load %.1f s, %d particles)\n", rate, kWidth, kHeight,
                options.seconds, loadSeconds, app.view.particleSystem.particleCount());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options = parse(argc, argv);
    if (options.commandLine.empty()) {
        std::fprintf(stderr, "usage: granulux-bench-idle [--seconds S] -f RUN [-d DESCRIPTOR.xml] [OPTION]...\n");
        return 2;
    }
    // The user's stored settings must not change what is measured.
    fs::path config = fs::temp_directory_path() / "granulux-bench" / "config";
    fs::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    // In this small process the driver's per-picture buffers sit at the top
    // of the heap, which is given back and faulted in again every picture:
    // that doubled the time of a small picture. The window's heap, full of
    // the toolkit's blocks, never shrinks like that.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return run(options);
}
