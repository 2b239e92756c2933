#pragma once

#include "GLTest.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Bytes of an uncompressed BMP: rows given top first, stored bottom-up (or
// top-down), each padded to four bytes. 8-bit files get a grey palette and
// every pixel takes entry 0.
inline std::string bmpBytes(int width, int height, int bits, const std::vector<Rgb>& topFirst, bool topDown = false)
{
    auto put = [](std::string& s, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            s += char(value >> (8 * i));
    };
    int palette = bits == 8 ? 256 * 4 : 0;
    int stride = (width * bits / 8 + 3) & ~3;
    std::string s = "BM";
    put(s, 54 + palette + stride * height, 4);
    put(s, 0, 4);
    put(s, 54 + palette, 4);
    put(s, 40, 4);
    put(s, width, 4);
    put(s, topDown ? -height : height, 4);
    put(s, 1, 2);
    put(s, bits, 2);
    put(s, 0, 4);
    put(s, stride * height, 4);
    put(s, 2835, 4);
    put(s, 2835, 4);
    put(s, bits == 8 ? 256 : 0, 4);
    put(s, 0, 4);
    for (int i = 0; i < palette / 4; ++i)
        put(s, i * 0x010101u, 4);
    for (int r = 0; r < height; ++r) {
        int y = topDown ? r : height - 1 - r;
        std::string row;
        for (int x = 0; x < width; ++x) {
            const Rgb& c = topFirst[size_t(y) * width + x];
            if (bits == 8)
                row += char(0);
            else
                row += {char(c[2]), char(c[1]), char(c[0])};
            if (bits == 32)
                row += char(255);
        }
        row.resize(stride, '\0');
        s += row;
    }
    return s;
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Writes a 32-bit value into a file's bytes, little-endian.
inline void patch32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// 6 x 4, rows of 18 bytes padded to 20: quarters red, green (top), yellow,
// white (bottom), so that swapped channels, reversed rows and skewed rows
// each change what is seen.
inline const Rgb kQuarterColours[2][2] = {{{255, 0, 0}, {0, 255, 0}}, {{255, 255, 0}, {255, 255, 255}}};

inline std::vector<Rgb> quarters()
{
    std::vector<Rgb> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            pixels.push_back(kQuarterColours[y / 2][x / 3]);
    return pixels;
}
