#include "PortableMath.h"

#include <cmath>

namespace {

// pi/2 split so that k * kHalfPiHigh is exact for any k below 2^20.
constexpr double kHalfPiHigh = 1.5707963267341256;
constexpr double kHalfPiLow = 6.077100506506192e-11;
constexpr double kTwoOverPi = 0.6366197723675814;

// Taylor series; on |r| <= pi/4 the first dropped term is below 1e-16.
double sinNear(double r)
{
    double r2 = r * r;
    double p = -1.0 / 1307674368000.0;
    p = 1.0 / 6227020800.0 + r2 * p;
    p = -1.0 / 39916800.0 + r2 * p;
    p = 1.0 / 362880.0 + r2 * p;
    p = -1.0 / 5040.0 + r2 * p;
    p = 1.0 / 120.0 + r2 * p;
    p = -1.0 / 6.0 + r2 * p;
    return r + r * r2 * p;
}

double cosNear(double r)
{
    double r2 = r * r;
    double p = 1.0 / 20922789888000.0;
    p = -1.0 / 87178291200.0 + r2 * p;
    p = 1.0 / 479001600.0 + r2 * p;
    p = -1.0 / 3628800.0 + r2 * p;
    p = 1.0 / 40320.0 + r2 * p;
    p = -1.0 / 720.0 + r2 * p;
    p = 1.0 / 24.0 + r2 * p;
    p = -0.5 + r2 * p;
    return 1.0 + r2 * p;
}

// atan on [0, 1]: two half-angle steps bring t below tan(pi/16), where ten
// series terms are plenty.
double atanUnit(double t)
{
    for (int i = 0; i < 2; ++i)
        t = t / (1.0 + std::sqrt(1.0 + t * t));
    double t2 = t * t;
    double sum = 0.0;
    for (int k = 10; k >= 0; --k)
        sum = (k % 2 ? -1.0 : 1.0) / (2 * k + 1) + t2 * sum;
    return 4.0 * t * sum;
}

}  // namespace

void portableSinCos(double angle, double& sine, double& cosine)
{
    double k = std::nearbyint(angle * kTwoOverPi);
    double r = (angle - k * kHalfPiHigh) - k * kHalfPiLow;
    double s = sinNear(r);
    double c = cosNear(r);
    switch (static_cast<long long>(k) & 3) {
    case 0:
        sine = s;
        cosine = c;
        break;
    case 1:
        sine = c;
        cosine = -s;
        break;
    case 2:
        sine = -s;
        cosine = -c;
        break;
    default:
        sine = -c;
        cosine = s;
        break;
    }
}

double portableAtan2(double y, double x)
{
    double ax = std::fabs(x);
    double ay = std::fabs(y);
    if (ax == 0.0 && ay == 0.0)
        return 0.0;
    double a = ay <= ax ? atanUnit(ay / ax) : 0.5 * kPi - atanUnit(ax / ay);
    if (x < 0.0)
        a = kPi - a;
    return std::signbit(y) ? -a : a;
}
