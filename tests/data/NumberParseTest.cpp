/*
 * Pins down how parseFloat and parseDouble read numbers from a character range. Small texts cover
 * the accepted grammar through parseAll, which hands the position returned by one call to the
 * next. Generated texts are then compared with std::from_chars, and the last two tests look at the
 * sign of zero and at double's wider range.
 */
#include "data/NumberParse.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each call starts where the one before stopped, so a wrong stopping point spoils the values after
// it. Asking for more numbers than the text holds is allowed, and the -99 shows up if the parser
// leaves its output unwritten.
std::vector<float> parseAll(const std::string& text, int count)
{
    std::vector<float> out;
    const char* p = text.data();
    const char* end = p + text.size();
    for (int i = 0; i < count; ++i) {
        float v = -99;
        p = parseFloat(p, end, v);
        out.push_back(v);
    }
    return out;
}

struct Case {
    const char* text;
    std::vector<float> expected;
};

TEST(NumberParse, Grammar)
{
    const Case cases[] = {
        {"1.5", {1.5f}},
        {"   \t-2", {-2.0f}},
        {"+3", {3.0f}},
        {".5 5. -.25", {0.5f, 5.0f, -0.25f}},
        {"1e5 2E-3 7e+1", {1e5f, 2e-3f, 70.0f}},
        {"1.5-2.5+4", {1.5f, -2.5f, 4.0f}},  // columns written without blanks
        {"", {0.0f, 0.0f}},                  // missing numbers read 0
        {"3", {3.0f, 0.0f, 0.0f}},
        {"1.5e 2", {1.5f, 2.0f}},  // a bare exponent mark is swallowed
        {"1.5e+ 2", {1.5f, 2.0f}},
        {"nan 2 inf 3 -inf 4", {0.0f, 2.0f, 0.0f, 3.0f, 0.0f, 4.0f}},
        {"abc 7", {0.0f, 7.0f}},
        {"- 7", {0.0f, 7.0f}},
        {"1e39 -1e39", {FLT_MAX, -FLT_MAX}},  // clamped, never infinite
        {"1e-50 1e400 1e-400", {0.0f, FLT_MAX, 0.0f}},
        {"123456789012345678901234567890e20", {FLT_MAX}},
        {"0.000000000000000000000000000000000000000000000000001", {0.0f}},
        {"1.0\r", {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The length of the expected list sets the number of reads: "3" with three values is read
        // once for the 3 and twice more at the end of the text.
        auto got = parseAll(c.text, static_cast<int>(c.expected.size()));
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_FALSE(std::isnan(got[i]));
            EXPECT_FLOAT_EQ(got[i], c.expected[i]) << "number " << i;
        }
    }
}

// The quick conversion must round exactly as the library does.
TEST(NumberParse, AgreesWithFromCharsBitForBit)
{
    // A fixed seed brings a failing text back on each run. It must not be 0, which these shifts
    // would keep at 0.
    std::uint64_t state = 12345;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int mismatches = 0;
    for (int i = 0; i < 300000; ++i) {
        int digits = 1 + static_cast<int>(next() % 20);
        std::string text = std::to_string(next() % 10);
        // For 3 digits, point 1 gives "d.dd", while 0 and 3 never match k and leave a whole
        // number.
        int point = static_cast<int>(next() % (digits + 1));
        for (int k = 1; k < digits; ++k) {
            if (k == point)
                text += '.';
            text += static_cast<char>('0' + next() % 10);
        }
        if (next() % 2) {
            text += 'e';
            text += std::to_string(static_cast<int>(next() % 90) - 45);
        }
        // Out of the float range the library gives up; that case is tested above.
        float expected = 0, got = -1;
        bool inRange = std::from_chars(text.data(), text.data() + text.size(), expected).ec == std::errc();
        parseFloat(text.data(), text.data() + text.size(), got);
        // The counter rises on each mismatch, but only the first four are printed.
        if (inRange && std::bit_cast<std::uint32_t>(expected) != std::bit_cast<std::uint32_t>(got) && ++mismatches < 5)
            ADD_FAILURE() << text << ": " << got << " instead of " << expected;
        // No range check here: 20 digits with exponents from -45 to 44 stay well inside a double.
        double expectedD = 0, gotD = -1;
        std::from_chars(text.data(), text.data() + text.size(), expectedD);
        parseDouble(text.data(), text.data() + text.size(), gotD);
        if (expectedD != gotD && ++mismatches < 5)
            ADD_FAILURE() << text << ": " << gotD << " instead of " << expectedD;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(NumberParse, NegativeZeroKeepsItsSign)
{
    auto got = parseAll("-0", 1);
    // 0.0f and -0.0f compare equal, so only signbit can tell them apart.
    EXPECT_EQ(got[0], 0.0f);
    EXPECT_TRUE(std::signbit(got[0]));
}

TEST(NumberParse, DoubleKeepsItsRangeAndPrecision)
{
    std::string text = "1e300 0.1234567890123 1e999";
    const char* p = text.data();
    const char* end = p + text.size();
    double a, b, c;
    p = parseDouble(p, end, a);
    p = parseDouble(p, end, b);
    p = parseDouble(p, end, c);
    EXPECT_DOUBLE_EQ(a, 1e300);
    EXPECT_DOUBLE_EQ(b, 0.1234567890123);
    EXPECT_DOUBLE_EQ(c, DBL_MAX);
    EXPECT_EQ(p, end);
}

}  // namespace
