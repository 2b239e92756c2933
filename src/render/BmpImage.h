#pragma once

#include <string>
#include <vector>

// The pixels of a 24-bit BMP file: rows top first, tightly packed, bytes in
// the file's blue-green-red order.
struct BmpImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bgr;
};

enum class BmpResult { Loaded, Unreadable, Not24Bit };

// Reads an uncompressed 24-bit BMP. Anything that does not fit in the file
// is Unreadable; a readable header with another depth is Not24Bit.
BmpResult readBmp24(const std::string& path, BmpImage& image);
