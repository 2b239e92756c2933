#pragma once

// Decimal numbers as the text inputs write them: leading white space is
// skipped, then an optional sign, digits, an optional fraction and an
// optional exponent. A token that is not such a number ("nan", "inf", "abc")
// reads as 0 and is skipped whole, so one bad value costs one column and the
// rest of the line stays aligned. A number written without a blank before the
// next one ("1.5-2.5") still reads as two numbers. A value beyond the float
// range is clamped to the largest finite float; one below it reads as 0.

// Parses one number from [p, end) into out and returns where it ended.
// At the end of the text out is 0 and p is returned unchanged.
const char* parseFloat(const char* p, const char* end, float& out);
const char* parseDouble(const char* p, const char* end, double& out);
