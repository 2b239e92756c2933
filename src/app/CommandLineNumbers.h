#pragma once

#include <string_view>

// Whole-token numbers for option values. Unlike the data files, a value
// that is not entirely a number is refused rather than read as 0, so a typo
// cannot silently become a zero-sized window or a camera at the origin.

// A decimal integer with an optional sign, within the int range.
bool readInteger(std::string_view token, int& out);

// A finite decimal floating-point number with an optional sign.
bool readReal(std::string_view token, double& out);
