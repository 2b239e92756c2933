#pragma once

#include "app/CommandLine.h"

// The interactive program: main window, menus, control panel and the idle
// loop, until the user quits. Returns the process's exit code. Implemented
// by the GUI shell.
int runWindowed(int argc, char** argv, const CommandLineRequest& request, const StartupSwitches& switches);
