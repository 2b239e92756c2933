/*
 * The slow path of number parsing: parseNumber comes here when fastValue cannot give a correctly
 * rounded result, and skips tokens that are no number. The sign is already taken off and is put
 * back by the caller.
 */
#include "data/NumberParse.h"

#include <charconv>
#include <limits>

namespace number_detail {

const char* skipToken(const char* p, const char* end)
{
    while (p < end && !isBlank(*p))
        ++p;
    return p;
}

namespace {
// Decimal exponent of the leading digit, roughly: tells an overflow from an
// underflow when the library reports the value out of range.
long magnitude(const char* p, const char* end)
{
    // "1e39" gives 1 + 39 = 40, an overflow for float; "1e-50" gives 1 - 50 = -49, an underflow.
    long mag = 0;
    bool point = false, significant = false;
    for (; p < end && (isDigit(*p) || *p == '.'); ++p) {
        if (*p == '.')
            point = true;
        else if (*p != '0' || significant) {
            if (!significant && point)
                ++mag;
            significant = true;
            mag += point ? 0 : 1;
        } else if (point) {
            --mag;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        long e = 0;
        // Growth stops once e reaches 100000, so a long exponent cannot overflow; its digits are
        // still passed over.
        for (; p < end && isDigit(*p); ++p)
            e = e < 100000 ? e * 10 + (*p - '0') : e;
        mag += negative ? -e : e;
    }
    return mag;
}

template <typename T>
T slowValue(const char* p, const char* end)
{
    T value = 0;
    auto result = std::from_chars(p, end, value, std::chars_format::general);
    // from_chars leaves value untouched when out of range, so the result is chosen here.
    if (result.ec == std::errc::result_out_of_range)
        return magnitude(p, end) > 0 ? std::numeric_limits<T>::max() : T(0);
    return value;
}
}  // namespace

float slowFloat(const char* p, const char* end)
{
    return slowValue<float>(p, end);
}

double slowDouble(const char* p, const char* end)
{
    return slowValue<double>(p, end);
}

}  // namespace number_detail
