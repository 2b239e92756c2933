#pragma once

#include <string>

enum class DumpResult { written, notCreated, failed };

// Writes each pixel's grey level, the integer part of (r + g + b) / 3, as
// text: "%d, " between pixels and "%d\r\n" at the end of a row, rows in the
// order given. Unless written, `error` says why; a write that fails part
// way removes the partial file.
DumpResult writeGreyDump(const std::string& path, int width, int height, const unsigned char* rgb, std::string& error);
