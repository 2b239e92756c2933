/*
 * Turns RGB rows into lines of decimal grey values and writes them through a ReplacingFile, which
 * is committed only when every row and the closing of the stream succeeded. One row at a time is
 * formatted into a reused string, and the first short write ends the loop.
 */
#include "output/GreyDump.h"

#include "data/SafeFile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

void appendRow(std::string& text, int width, const unsigned char* rgb)
{
    // A grey level has at most three digits; to_chars adds no terminator, so the text is appended
    // up to `end`.
    char number[8];
    for (int x = 0; x < width; ++x, rgb += 3) {
        // The division drops the remainder: 10, 20 and 32 sum to 62 and give 20.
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
    ReplacingFile out(path);
    std::FILE* file = out.create(error) ? ::fdopen(out.fd(), "wb") : nullptr;
    if (!file) {
        describe(path, errno, error);
        return DumpResult::notCreated;
    }
    out.released();
    bool written = true;
    std::string row;
    for (int y = 0; y < height && written; ++y) {
        row.clear();
        appendRow(row, width, rgb + static_cast<size_t>(y) * width * 3);
        written = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    // Taken before fclose can overwrite errno. A failed close matters only when every row went
    // out, so the first cause is the one reported.
    int failure = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (!written) {
        describe(path, failure, error);
        return DumpResult::failed;
    }
    // Not put in place (a folder has the name): no file was made.
    return out.commit(error) ? DumpResult::written : DumpResult::notCreated;
}
