#pragma once

#include <string>

// The help text shown for "-?" and by the Help menu, and printed for "--help".
std::string commandLineHelp();

// One line for "--version": the program name and the project version.
std::string commandLineVersion();
