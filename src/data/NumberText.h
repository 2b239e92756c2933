#pragma once

#include <string>

// A number with `digits` significant digits, as a reader of a millimetre or
// a kilometre run wants it: "0.003142", "1.7", "-2.5e+04", "0".
std::string significant(double value, int digits = 4);
