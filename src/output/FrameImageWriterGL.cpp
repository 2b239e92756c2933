/*
 * Reads the viewport back into memory and hands the pixels to saveImage, which is not reached when
 * the read fails.
 */
#include "output/FrameImageWriter.h"

#include "output/FrameReadback.h"

bool FrameImageWriter::savePng()
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    if (!readViewport(width, height, rgb)) {
        error_ = "Cannot read the picture back from GL";
        return false;
    }
    return saveImage(width, height, std::move(rgb));
}
