#include "NumberParse.h"

#include <charconv>
#include <limits>

namespace {
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char* skipToken(const char* p, const char* end)
{
    while (p < end && !isBlank(*p))
        ++p;
    return p;
}

// Decimal exponent of the number's leading digit, roughly: tells an overflow
// from an underflow when even a double cannot hold the value.
long magnitude(const char* p, const char* end)
{
    long mag = 0;
    bool seenPoint = false, seenDigit = false;
    for (; p < end && (isDigit(*p) || *p == '.'); ++p) {
        if (*p == '.') {
            seenPoint = true;
        } else if (*p != '0' || seenDigit) {
            if (!seenDigit && seenPoint)
                ++mag;  // first significant digit after the point
            seenDigit = true;
            if (!seenPoint)
                ++mag;
        } else if (seenPoint) {
            --mag;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        long e = 0;
        bool negative = false;
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        for (; p < end && isDigit(*p); ++p)
            e = e < 100000 ? e * 10 + (*p - '0') : e;
        mag += negative ? -e : e;
    }
    return mag;
}

template <typename T>
const char* parseNumber(const char* p, const char* end, T& out)
{
    out = 0;
    while (p < end && isBlank(*p))
        ++p;
    if (p == end)
        return p;
    const char* start = p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    bool number = p < end && (isDigit(*p) || (*p == '.' && p + 1 < end && isDigit(p[1])));
    if (!number)
        return skipToken(start, end);
    T value = 0;
    auto [next, ec] = std::from_chars(p, end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        if (magnitude(p, next) > 0)
            value = std::numeric_limits<T>::max();
        else
            value = 0;
    }
    // An exponent mark with no digits belongs to this number, not the next.
    if (next < end && (*next == 'e' || *next == 'E')) {
        ++next;
        if (next < end && (*next == '+' || *next == '-'))
            ++next;
    }
    out = negative ? -value : value;
    return next;
}
}

const char* parseFloat(const char* p, const char* end, float& out)
{
    return parseNumber(p, end, out);
}

const char* parseDouble(const char* p, const char* end, double& out)
{
    return parseNumber(p, end, out);
}
