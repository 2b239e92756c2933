#pragma once

#include <string>
#include <string_view>
#include <vector>

// Switches that must be known before the OpenGL window exists.
struct StartupSwitches {
    bool stereo = false;
    int multisampleSamples = 0;
    bool operator==(const StartupSwitches&) const = default;
};

// "-stereo", "-8x" and "-4x" as whole arguments ("-4x" wins over "-8x").
// Whole arguments only, so a file name such as "drum-4x.dat" switches
// nothing on.
StartupSwitches scanStartupSwitches(const std::vector<std::string>& args);
StartupSwitches scanStartupSwitches(std::string_view text);
