#include "app/WindowedApp.h"

#include "platform/wx/GranuluxApp.h"

#include <cstdlib>

int runWindowed(int argc, char** argv, const CommandLineRequest& request, const StartupSwitches& switches)
{
    // The canvas draws through GLX, which needs X11 (XWayland on Wayland).
    setenv("GDK_BACKEND", "x11", 0);
    int exitCode = 0;
    wxApp::SetInstance(new GranuluxApp(request, switches, exitCode));
    int status = wxEntry(argc, argv);
    return exitCode != 0 ? exitCode : status;
}
