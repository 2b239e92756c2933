#include "output/GreyDump.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

void appendRow(std::string& text, int width, const unsigned char* rgb)
{
    char number[8];
    for (int x = 0; x < width; ++x, rgb += 3) {
        int grey = (rgb[0] + rgb[1] + rgb[2]) / 3;
        char* end = std::to_chars(number, number + sizeof number, grey).ptr;
        text.append(number, end);
        text += x + 1 < width ? ", " : "\r\n";
    }
}

void describe(const std::string& path, int failure, std::string& error)
{
    error = "Cannot write ";
    error += path;
    error += ": ";
    error += std::strerror(failure);
}

}  // namespace

DumpResult writeGreyDump(const std::string& path, int width, int height, const unsigned char* rgb, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        describe(path, errno, error);
        return DumpResult::notCreated;
    }
    bool written = true;
    std::string row;
    for (int y = 0; y < height && written; ++y) {
        row.clear();
        appendRow(row, width, rgb + static_cast<size_t>(y) * width * 3);
        written = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    int failure = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (written)
        return DumpResult::written;
    std::remove(path.c_str());
    describe(path, failure, error);
    return DumpResult::failed;
}
