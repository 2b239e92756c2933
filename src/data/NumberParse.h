#pragma once

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

// Decimal numbers as the text inputs write them: leading white space is
// skipped, then an optional sign, digits, an optional fraction and an
// optional exponent. A token that is not such a number ("nan", "inf", "abc")
// reads as 0 and is skipped whole, so one bad value costs one column and the
// rest of the line stays aligned. A number written without a blank before the
// next one ("1.5-2.5") still reads as two numbers. An exponent mark with no
// digits ("1.5e") belongs to its number. A value beyond the float range is
// clamped to the largest finite float; one below it reads as 0. Conversion
// is correctly rounded.

// Parses one number from [p, end) into out and returns where it ended.
// At the end of the text out is 0 and p is returned unchanged.
inline const char* parseFloat(const char* p, const char* end, float& out);
inline const char* parseDouble(const char* p, const char* end, double& out);

namespace number_detail {

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

inline bool isDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// value = mantissa * 10^exponent; exact when at most 19 digits were read.
struct Decimal {
    std::uint64_t mantissa = 0;
    long exponent = 0;
    bool exact = true;
    const char* end = nullptr;
};

inline constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Number of leading decimal digits among 8 bytes (little-endian load).
inline unsigned leadingDigits(std::uint64_t bytes)
{
    std::uint64_t v = bytes ^ 0x3030303030303030u;
    // A byte is no digit when v >= 10; the high bit of each lane says so.
    std::uint64_t high = (((v & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | v) & 0x8080808080808080u;
    return high ? static_cast<unsigned>(std::countr_zero(high)) >> 3 : 8;
}

// Value of the first n (1..8) digits among 8 bytes.
inline std::uint64_t digitsValue(std::uint64_t bytes, unsigned n)
{
    // Shifted so the digits end in the top byte; the bytes shifted in read 0.
    std::uint64_t v = (bytes ^ 0x3030303030303030u) << (8 * (8 - n));
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFu) * 0x000F424000000064u) +
         (((v >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u)) >>
        32;
    return v;
}

// Appends the digits at p to m, eight at a time where the text allows.
inline const char* takeDigits(const char* p, const char* end, std::uint64_t& m)
{
    while (end - p >= 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, p, 8);
        unsigned n = leadingDigits(bytes);
        if (n == 0)
            return p;
        m = m * kPowersOfTen[n] + digitsValue(bytes, n);
        p += n;
        if (n < 8)
            return p;
    }
    for (; p < end && isDigit(*p); ++p)
        m = m * 10 + static_cast<unsigned>(*p - '0');
    return p;
}

inline Decimal scan(const char* p, const char* end)
{
    Decimal d;
    const char* first = p;
    std::uint64_t m = 0;
    // Most values have one digit before the point: no need for eight.
    if (end - p >= 2 && p[1] == '.' && isDigit(p[0])) {
        m = static_cast<unsigned>(p[0] - '0');
        ++p;
    } else {
        p = takeDigits(p, end, m);
    }
    long digits = p - first;
    if (p < end && *p == '.') {
        const char* fraction = ++p;
        p = takeDigits(p, end, m);
        d.exponent = -(p - fraction);
        digits += p - fraction;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        long e = 0;
        for (; p < end && isDigit(*p); ++p)
            e = e < 100000 ? e * 10 + (*p - '0') : e;
        d.exponent += negative ? -e : e;
    }
    d.mantissa = m;
    d.exact = digits <= 19;
    d.end = p;
    return d;
}

inline constexpr float kFloatPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
inline constexpr double kDoublePowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Correctly rounded without a library call when the digits allow it: the
// product or quotient of two exactly held numbers is rounded once.
inline bool fastValue(const Decimal& d, float& out)
{
    long e = d.exponent;
    if (!d.exact || e < -22 || e > 22)
        return false;
    if (d.mantissa <= (1u << 24) && e >= -10 && e <= 10) {
        float m = static_cast<float>(d.mantissa);
        out = e < 0 ? m / kFloatPowers[-e] : m * kFloatPowers[e];
        return true;
    }
    if (d.mantissa >= (std::uint64_t(1) << 53))
        return false;
    double m = static_cast<double>(d.mantissa);
    double v = e < 0 ? m / kDoublePowers[-e] : m * kDoublePowers[e];
    if (v > 1e38 || v < 1e-37)
        return false;
    // Rounding to double and then to float is only wrong when the double
    // lands exactly halfway between two floats.
    if ((std::bit_cast<std::uint64_t>(v) & ((std::uint64_t(1) << 29) - 1)) == (std::uint64_t(1) << 28))
        return false;
    out = static_cast<float>(v);
    return true;
}

inline bool fastValue(const Decimal& d, double& out)
{
    long e = d.exponent;
    if (!d.exact || d.mantissa >= (std::uint64_t(1) << 53) || e < -22 || e > 22)
        return false;
    double m = static_cast<double>(d.mantissa);
    out = e < 0 ? m / kDoublePowers[-e] : m * kDoublePowers[e];
    return true;
}

// The library conversion, with the out-of-range rule above.
float slowFloat(const char* p, const char* end);
double slowDouble(const char* p, const char* end);
const char* skipToken(const char* p, const char* end);

template <typename T>
inline const char* parseNumber(const char* p, const char* end, T& out)
{
    out = 0;
    while (p < end && isBlank(*p))
        ++p;
    if (p == end)
        return p;
    const char* start = p;
    // Signs are as random as the data: no branch on them.
    bool negative = *p == '-';
    p += negative | (*p == '+');
    if (!(p < end && (isDigit(*p) || (*p == '.' && p + 1 < end && isDigit(p[1])))))
        return skipToken(start, end);
    Decimal d = scan(p, end);
    T value = 0;
    if (d.mantissa != 0 && !fastValue(d, value)) {
        if constexpr (sizeof(T) == sizeof(float))
            value = slowFloat(p, d.end);
        else
            value = slowDouble(p, d.end);
    }
    out = negative ? -value : value;
    return d.end;
}

}  // namespace number_detail

inline const char* parseFloat(const char* p, const char* end, float& out)
{
    return number_detail::parseNumber(p, end, out);
}

inline const char* parseDouble(const char* p, const char* end, double& out)
{
    return number_detail::parseNumber(p, end, out);
}

// One whole token as a decimal integer with an optional sign. False (out 0)
// when the token is missing, holds anything but digits, or does not fit.
inline bool parseInteger(const char*& p, const char* end, std::int64_t& out)
{
    using number_detail::isBlank;
    using number_detail::isDigit;
    out = 0;
    while (p < end && isBlank(*p))
        ++p;
    bool negative = p < end && *p == '-';
    p += p < end && (*p == '-' || *p == '+');
    const char* digits = p;
    std::uint64_t value = 0;
    bool fits = true;
    for (; p < end && isDigit(*p); ++p) {
        fits = fits && value <= (std::uint64_t(INT64_MAX) - 9) / 10;
        value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    bool whole = p > digits && fits && (p == end || isBlank(*p));
    p = number_detail::skipToken(p, end);
    if (!whole)
        return false;
    out = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    return true;
}

// Past the next token, blanks before it included.
inline const char* skipNumber(const char* p, const char* end)
{
    while (p < end && number_detail::isBlank(*p))
        ++p;
    return number_detail::skipToken(p, end);
}
