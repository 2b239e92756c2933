/*
 * Looks for a few exact switches anywhere in the argument list, apart from the full option
 * parsing.
 */
#include "app/CommandLineStartup.h"

#include "app/CommandLine.h"

#include <algorithm>

StartupSwitches scanStartupSwitches(const std::vector<std::string>& args)
{
    auto given = [&](std::string_view name) { return std::find(args.begin(), args.end(), name) != args.end(); };
    StartupSwitches switches;
    switches.stereo = given("-stereo");
    if (given("-8x"))
        switches.multisampleSamples = 8;
    // Tested after "-8x" because the later assignment wins when both are given.
    if (given("-4x"))
        switches.multisampleSamples = 4;
    return switches;
}

StartupSwitches scanStartupSwitches(std::string_view text)
{
    return scanStartupSwitches(tokenizeCommandLine(text));
}
