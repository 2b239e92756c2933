#pragma once

#include "app/CommandLine.h"

// The actions of a fully processed command line, in the order they run.
std::vector<CommandLineAction> finalActions(const CommandLineRequest& request);
