/*
 * Hands each picture to the queue, or writes it at once when there is none, under a number that
 * moves on only when that step succeeds.
 */
#include "output/FrameImageWriter.h"

#include "output/FrameFiles.h"
#include "output/PngWriteQueue.h"

#include <cstdio>

std::string FrameImageWriter::pngName() const
{
    return fileName("png");
}

std::string FrameImageWriter::dumpName() const
{
    return fileName("dat");
}

std::string FrameImageWriter::fileName(const char* extension) const
{
    char number[16];
    std::snprintf(number, sizeof number, "%06d.", fileNumber_);
    std::string name = baseName_;
    name += number;
    name += extension;
    return name;
}

bool FrameImageWriter::saveImage(int width, int height, std::vector<unsigned char> rgbTopRowFirst)
{
    // With the dump off its path stays empty, which writeFrameFiles() takes as no dump wanted.
    FrameFiles frame{pngName(), asciiDump_ ? dumpName() : std::string(), width, height, std::move(rgbTopRowFirst)};
    bool saved = queue_ ? queue_->push(std::move(frame), error_) : writeFrameFiles(frame, error_);
    if (saved)
        ++fileNumber_;
    return saved;
}
