#pragma once

#include "output/FilmEncoder.h"

#include <functional>
#include <string>

// The view's film: captured frames appended while it records. Its file
// name, frame rate and size are set first; the film is created on the
// first frame (or by open), after the codec is chosen. Changing any of
// them closes an open film; after a new size or rate, the next film takes
// the next numbered name ("clip-2.avi"), so that what was recorded stays.
class AviWriter {
public:
    // Asked as a film opens: `choice` comes filled with a codec that the
    // file's container takes; false cancels the film.
    using CodecChooser = std::function<bool(const std::string& fileName, FilmCodecChoice& choice)>;

    AviWriter() = default;
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Without one, films take the container's default codec.
    void setCodecChooser(CodecChooser chooser) { chooser_ = std::move(chooser); }

    // Creates the file (an open film is closed first); false when the codec
    // was not chosen or the file could not be made, with error() saying why.
    bool open();
    // False when nothing was open, or when finishing the file failed.
    bool close();
    // Only an open film: finished and started anew, with the codec asked
    // again; false when nothing was open or either step failed.
    bool reopen();
    // A new value closes an open film; false when finishing it failed.
    // The rate is never below 1.
    bool setFrameRate(int framesPerSecond);
    bool setSize(int width, int height);
    bool setFileName(const std::string& name);
    // Appends a picture of the film's size (RGB rows, top row first),
    // opening the film first when it is closed. A picture of another size
    // is refused before anything is opened.
    bool writeFrame(const unsigned char* rgbTopRowFirst, int width, int height);

    int frameRate() const { return frameRate_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int framesWritten() const { return isOpen() ? encoder_.framesWritten() : 0; }
    const std::string& fileName() const { return fileName_; }
    bool isOpen() const { return encoder_.isOpen(); }
    // Why the last call that failed did.
    const std::string& error() const { return error_; }
    // The last film asked for was cancelled in the codec chooser.
    bool codecRefused() const { return codecRefused_; }

private:
    bool chooseCodec();
    // True when nothing was open or the film was finished.
    bool finish();
    bool finishKeeping();

    int frameRate_ = 15;
    int width_ = 640;
    int height_ = 480;
    std::string fileName_ = "output.avi";
    FilmCodecChoice codec_;
    CodecChooser chooser_;
    FilmEncoder encoder_;
    std::string error_;
    bool codecRefused_ = false;
};
