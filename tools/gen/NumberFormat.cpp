/*
 * Formats numbers as text without a terminating zero, either as whole millionths or through
 * to_chars.
 */
#include "NumberFormat.h"

#include <charconv>
#include <cmath>

namespace {

constexpr double kLargest = 1e9;
constexpr long long kScale = 1000000;

}  // namespace

char* writeNumber(char* out, double value)
{
    if (std::isnan(value))
        value = 0.0;
    // Keeps the scaled value within 1e15, which fits a long long.
    value = std::fmax(-kLargest, std::fmin(kLargest, value));
    // Integer formatting is several times faster than floating-point to_chars.
    long long units = std::llround(value * kScale);
    if (units < 0) {
        *out++ = '-';
        units = -units;
    }
    out = std::to_chars(out, out + 20, units / kScale).ptr;
    int fraction = static_cast<int>(units % kScale);
    if (fraction == 0)
        return out;
    *out++ = '.';
    // Stops once the rest is zero: 50000 millionths give 0, then 5, so ".05".
    for (long long digit = kScale / 10; fraction != 0; digit /= 10) {
        *out++ = static_cast<char>('0' + fraction / digit);
        fraction %= digit;
    }
    return out;
}

char* writeShortest(char* out, double value)
{
    return std::to_chars(out, out + 32, value, std::chars_format::general, 10).ptr;
}
