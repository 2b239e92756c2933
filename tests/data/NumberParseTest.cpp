#include "NumberParse.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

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
        {"1.5-2.5+4", {1.5f, -2.5f, 4.0f}},           // columns written without blanks
        {"", {0.0f, 0.0f}},                           // missing numbers read 0
        {"3", {3.0f, 0.0f, 0.0f}},
        {"1.5e 2", {1.5f, 2.0f}},                     // a bare exponent mark is swallowed
        {"1.5e+ 2", {1.5f, 2.0f}},
        {"nan 2 inf 3 -inf 4", {0.0f, 2.0f, 0.0f, 3.0f, 0.0f, 4.0f}},
        {"abc 7", {0.0f, 7.0f}},
        {"- 7", {0.0f, 7.0f}},
        {"1e39 -1e39", {FLT_MAX, -FLT_MAX}},          // clamped, never infinite
        {"1e-50 1e400 1e-400", {0.0f, FLT_MAX, 0.0f}},
        {"123456789012345678901234567890e20", {FLT_MAX}},
        {"0.000000000000000000000000000000000000000000000000001", {0.0f}},
        {"1.0\r", {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = parseAll(c.text, static_cast<int>(c.expected.size()));
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_FALSE(std::isnan(got[i]));
            EXPECT_FLOAT_EQ(got[i], c.expected[i]) << "number " << i;
        }
    }
}

TEST(NumberParse, NegativeZeroKeepsItsSign)
{
    auto got = parseAll("-0", 1);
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

}
