/*
 * Turns one whole token into an int or a finite double and leaves the output as it was on failure.
 * Both readers share a template that drops a leading plus and requires parsing to stop exactly at
 * the token's end.
 */
#include "app/CommandLineNumbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// from_chars takes no '+'; one is allowed before the digits.
std::string_view withoutPlus(std::string_view token)
{
    if (token.size() > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+')
        token.remove_prefix(1);
    return token;
}

template <typename T>
bool readWhole(std::string_view token, T& out)
{
    token = withoutPlus(token);
    const char* end = token.data() + token.size();
    T value{};
    auto [stop, error] = std::from_chars(token.data(), end, value);
    if (token.empty() || error != std::errc() || stop != end)
        return false;
    out = value;
    return true;
}

}

bool readInteger(std::string_view token, int& out)
{
    return readWhole(token, out);
}

bool readReal(std::string_view token, double& out)
{
    double value = 0.0;
    // from_chars also reads "inf" and "nan" as doubles, so those are refused here.
    if (!readWhole(token, value) || !std::isfinite(value))
        return false;
    out = value;
    return true;
}
