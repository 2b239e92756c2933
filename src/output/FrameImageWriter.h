#pragma once

#include <string>
#include <vector>

class PngWriteQueue;

// Saves drawn frames as numbered PNG files "<base>%06d.png", with an
// optional grey-level dump "<base>%06d.dat". A failed save leaves the number
// unchanged and no file of that number behind.
class FrameImageWriter {
public:
    int fileNumber() const { return fileNumber_; }
    void setFileNumber(int number) { fileNumber_ = number; }
    const std::string& baseName() const { return baseName_; }
    void setBaseName(const std::string& name) { baseName_ = name; }
    bool asciiDump() const { return asciiDump_; }
    void setAsciiDump(bool on) { asciiDump_ = on; }

    // Null writes each picture before returning; a queue writes it on its
    // worker, so a failure shows up at a later save or at the queue's
    // finish(), and the failed picture's number stays used.
    void setQueue(PngWriteQueue* queue) { queue_ = queue; }

    std::string pngName() const;
    std::string dumpName() const;

    // Saves the current viewport of the current GL context, which must hold
    // a finished, single-sampled picture. In the GL library.
    bool savePng();
    // Saves a picture given as RGB rows, top row first.
    bool saveImage(int width, int height, std::vector<unsigned char> rgbTopRowFirst);
    // Why the last save failed.
    const std::string& error() const { return error_; }

private:
    std::string fileName(const char* extension) const;

    int fileNumber_ = 1;
    std::string baseName_ = "output";
    bool asciiDump_ = false;
    PngWriteQueue* queue_ = nullptr;
    std::string error_;
};
