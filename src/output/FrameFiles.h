#pragma once

#include <string>
#include <vector>

// One captured picture and the files it goes to.
struct FrameFiles {
    std::string pngPath;
    std::string dumpPath;  // empty: no grey-level dump
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgbTopRowFirst;
};

// Writes the PNG, then the dump. A dump that cannot be created is skipped.
// On failure `error` says why and neither file is left behind.
bool writeFrameFiles(const FrameFiles& frame, std::string& error);
