/*
 * Filters what is stored in an axis, leaving the earlier value when a new one is refused, and
 * derives its scale from the range.
 */
#include "analysis/GraphAxes.h"

#include <cmath>

void GraphAxis::setRange(double low, double high)
{
    if (std::isfinite(low) && std::isfinite(high) && low <= high) {
        min = low;
        max = high;
    }
}

void GraphAxis::setTick(double value)
{
    if (value != 0 && std::isfinite(value))
        tick = std::fabs(value);
}

void GraphAxis::setSubdivisions(int value)
{
    if (value != 0)
        subdivisions = value;
}

void GraphAxis::setLineWidth(double value)
{
    if (value != 0)
        lineWidth = value;
}

double GraphAxis::scale() const
{
    double span = max - min;
    // The reciprocal is tested too, since a tiny positive span can overflow it to infinity; a
    // range of 0 to 50 gives 0.02.
    return span > 0 && std::isfinite(1 / span) ? 1 / span : 1;
}
