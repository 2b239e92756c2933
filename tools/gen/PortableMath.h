#pragma once

// Trigonometry from + - * / and sqrt only. IEEE 754 rounds those exactly, so
// the results are the same on every machine; libm's sin and atan2 may differ
// in the last bit between C libraries, which would change the output bytes.

constexpr double kPi = 3.141592653589793;

void portableSinCos(double angle, double& sine, double& cosine);
double portableAtan2(double y, double x);
