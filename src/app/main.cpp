// granulux: the viewer. With "-b"/"-bf" and an input file it renders the
// run headlessly into images and ends; otherwise it opens the window.

#include "app/BatchRender.h"
#include "app/CommandLine.h"
#include "app/WindowedApp.h"
#include "viewer/CommandLineHelp.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

namespace {

const RunBatch* batchRun(const CommandLineRequest& request)
{
    if (!request.completed)
        return nullptr;
    for (const CommandLineAction& action : request.actions)
        if (const auto* batch = std::get_if<RunBatch>(&action))
            return batch;
    return nullptr;
}

// The window draws through X11 (XWayland on Wayland); without either the
// toolkit can only fail, and not in words a user can act on.
bool hasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLineRequest request = parseCommandLine(args);
    if (request.printHelp || request.printVersion) {
        std::cout << (request.printHelp ? commandLineHelp() : commandLineVersion());
        return 0;
    }
    if (request.background) {
        if (const RunBatch* batch = batchRun(request))
            return runBatchRender(*batch, request, std::cerr);
        if (!request.error.empty()) {
            std::cerr << "granulux: " << request.error << "\n";
            return 2;
        }
    }
    if (!hasDisplay()) {
        if (request.showHelp) {
            std::cout << commandLineHelp();
            return 0;
        }
        std::cerr << "granulux: no display to open the window on (DISPLAY is not set); "
                     "to render pictures without one, run in batch mode: granulux -bf RUN [-o IMAGE-BASE]\n";
        return 1;
    }
    return runWindowed(argc, argv, request, scanStartupSwitches(args));
}
