#include "WindowedApp.h"

#include <iostream>

int runWindowed(int, char**, const CommandLineRequest&, const StartupSwitches&)
{
    std::cerr << "granulux: the window is not available in this build; use -bf FILE for batch images.\n";
    return 1;
}
