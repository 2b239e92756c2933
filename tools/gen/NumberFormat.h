#pragma once

// Writes value at out with six decimals, trailing zeros dropped ("0.25",
// "-1.5", "3"), and returns the end. Needs at most 24 bytes. Values past
// +-1e9 are clamped and NaN writes 0, so that even a run that blew up gives
// a file every reader can parse.
char* writeNumber(char* out, double value);

// Up to ten significant digits, as %.10g: frame times, preamble values.
char* writeShortest(char* out, double value);
