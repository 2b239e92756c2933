#pragma once

#include <string>

// Writes an 8-bit RGB PNG from rows given top row first. On failure no file
// is left behind and `error` says why.
bool writePng(const std::string& path, int width, int height, const unsigned char* rgbTopRowFirst, std::string& error);
