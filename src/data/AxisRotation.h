#pragma once

#include <cmath>
#include <numbers>

// The rotation with the given cosine and sine about the unit axis (x, y, z),
// as glRotate makes it; row-major, so a vector v turns into r * v.
inline void rotationFromCosSin(double c, double s, double x, double y, double z, double (&r)[3][3])
{
    double k = 1.0 - c;
    r[0][0] = x * x * k + c;
    r[0][1] = x * y * k - z * s;
    r[0][2] = x * z * k + y * s;
    r[1][0] = y * x * k + z * s;
    r[1][1] = y * y * k + c;
    r[1][2] = y * z * k - x * s;
    r[2][0] = x * z * k - y * s;
    r[2][1] = y * z * k + x * s;
    r[2][2] = z * z * k + c;
}

// The rotation by `angle` radians about the unit axis (x, y, z).
inline void axisRotation(double angle, double x, double y, double z, double (&r)[3][3])
{
    rotationFromCosSin(std::cos(angle), std::sin(angle), x, y, z, r);
}

// Taylor terms, by powers of x^2, of (sin(x) / x - 1) / x^2 and (cos(x) - 1) / x^2.
inline constexpr double kSineTerms[] = {-1.0 / 6,        1.0 / 120,        -1.0 / 5040,          1.0 / 362880,
                                        -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000, 1.0 / 355687428096000};
inline constexpr double kCosineTerms[] = {-1.0 / 2,       1.0 / 24,        -1.0 / 720,         1.0 / 40320,
                                          -1.0 / 3628800, 1.0 / 479001600, -1.0 / 87178291200, 1.0 / 20922789888000};

// t[0] + t[1] x2 + t[2] x2^2 + ..., by Horner's rule.
inline double seriesIn(const double (&t)[8], double x2)
{
    double sum = t[7];
    for (int i = 6; i >= 0; --i)
        sum = t[i] + x2 * sum;
    return sum;
}

// Sine and cosine of an angle in degrees, to double precision, inline: a load
// turns every particle of every frame, and the library's pair costs twice
// this. The angle is brought exactly into [-45, 45] degrees; there the
// Taylor series to the 17th power is short of a double's last bit.
inline void sinCosDegrees(double degrees, double& s, double& c)
{
    if (!(std::abs(degrees) < 1e9)) {
        double radians = degrees * (std::numbers::pi / 180.0);
        s = std::sin(radians);
        c = std::cos(radians);
        return;
    }
    // The nearest whole number of right angles, rounded by the addition.
    constexpr double kRound = 6755399441055744.0;  // 1.5 * 2^52
    const double k = (degrees * (1.0 / 90.0) + kRound) - kRound;
    const double x = (degrees - 90.0 * k) * (std::numbers::pi / 180.0);
    const double x2 = x * x;
    const double sine = x + x * x2 * seriesIn(kSineTerms, x2);
    const double cosine = 1.0 + x2 * seriesIn(kCosineTerms, x2);
    switch (static_cast<long long>(k) & 3) {
    case 0: s = sine, c = cosine; break;
    case 1: s = cosine, c = -sine; break;
    case 2: s = -sine, c = -cosine; break;
    default: s = -cosine, c = sine; break;
    }
}

// The rotation by `degrees` about the unit axis (x, y, z).
inline void degreeRotation(double degrees, double x, double y, double z, double (&r)[3][3])
{
    double s, c;
    sinCosDegrees(degrees, s, c);
    rotationFromCosSin(c, s, x, y, z, r);
}
