#pragma once

#include "app/CommandLine.h"
#include "output/OffscreenRender.h"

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

// Whole-token numbers for option values. Unlike the data files, a value
// that is not entirely a number is refused rather than read as 0, so a typo
// cannot silently become a zero-sized window or a camera at the origin.

// A decimal integer with an optional sign, within the int range.
bool readInteger(std::string_view token, int& out);

// A finite decimal floating-point number with an optional sign.
bool readReal(std::string_view token, double& out);
