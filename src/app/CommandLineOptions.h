#pragma once

#include "app/CommandLine.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// The values an option took from the front of the queue.
using OptionValues = std::span<const std::string>;

// Records what the option asks for; false stops processing (an error is
// set, or the run ends after printing).
using OptionHandler = bool (*)(CommandLineRequest&, OptionValues);

struct CommandLineOption {
    std::string_view name;
    std::size_t valueCount;
    OptionHandler apply;
};

// Matched case-sensitively and as a whole, in this order.
std::span<const CommandLineOption> commandLineOptions();

// Sides of the window or picture; 16384 is the largest renderbuffer common
// drivers offer, and 0 or negative sizes draw nothing.
inline constexpr int kMinPictureSide = 1;
inline constexpr int kMaxPictureSide = 16384;
