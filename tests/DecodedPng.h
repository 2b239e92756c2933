#pragma once

#include <png.h>

#include <array>
#include <string>
#include <vector>

// A PNG file read back for checking: RGB rows as stored, top row first.
struct DecodedPng {
    int width = 0;
    int height = 0;
    png_uint_32 format = 0;  // as the file stores it
    std::vector<unsigned char> rgb;

    std::array<int, 3> at(int x, int y) const
    {
        std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Empty (no rows, size 0) when the file cannot be read as a PNG.
inline DecodedPng decodePng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    DecodedPng picture;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    picture.format = image.format;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
        return {};
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}
