#pragma once

#include <cstdint>
#include <string>

// The status bar's text while a load runs: the frames loaded so far and the
// share of the file read, when the file's size is known.
std::string loadProgressText(int frames, std::uint64_t bytesRead, std::uint64_t fileSize);
