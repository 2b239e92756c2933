#include "output/FrameFiles.h"

#include "output/GreyDump.h"
#include "output/PngFile.h"

#include <cstdio>

bool writeFrameFiles(const FrameFiles& frame, std::string& error)
{
    const unsigned char* rgb = frame.rgbTopRowFirst.data();
    if (!writePng(frame.pngPath, frame.width, frame.height, rgb, error))
        return false;
    if (frame.dumpPath.empty())
        return true;
    std::string dumpError;
    if (writeGreyDump(frame.dumpPath, frame.width, frame.height, rgb, dumpError) != DumpResult::failed)
        return true;
    // A full disk: the number is not used up, so its PNG goes too.
    std::remove(frame.pngPath.c_str());
    error = dumpError;
    return false;
}
