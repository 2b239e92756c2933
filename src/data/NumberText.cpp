/*
 * Formats through %g, which drops trailing zeros: 1.7000 becomes "1.7".
 */
#include "data/NumberText.h"

#include <cstdio>

std::string significant(double value, int digits)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}
