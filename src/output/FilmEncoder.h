#pragma once

#include <memory>
#include <string>
#include <vector>

// An encoder that can go into a film, by FFmpeg's name ("mjpeg", "libx264").
struct FilmCodec {
    std::string name;
    std::string description;
    // Whether the quality setting means anything to it (lossless ones: no).
    bool hasQuality = false;
};

// The codec a film is written with; quality 1 (smallest) to 100 (best).
struct FilmCodecChoice {
    std::string codec;
    int quality = 75;
};

// The container a film's name asks for ("avi", "mp4", "matroska"), or empty
// for a name that ends in none of .avi, .mp4 and .mkv (any case).
std::string filmContainerFor(const std::string& fileName);

// The encoders this FFmpeg has that the container of `fileName` takes, in
// the order offered; those that do not open at a small size are left out.
std::vector<FilmCodec> filmCodecsFor(const std::string& fileName);

// What a film gets when nobody chooses: H.264 for MP4 and MKV where FFmpeg
// has it, else MPEG-4 part 2; MJPEG for AVI.
FilmCodecChoice defaultFilmCodec(const std::string& fileName);

// One film being written with FFmpeg: open, frames in order, close. Every
// failure leaves a text in `error`; a film that failed is closed as far as
// it got, so that what was written before plays.
class FilmEncoder {
public:
    FilmEncoder();
    ~FilmEncoder();
    FilmEncoder(const FilmEncoder&) = delete;
    FilmEncoder& operator=(const FilmEncoder&) = delete;

    // Creates the file. Sizes that the codec's colour format cannot take
    // (odd ones for H.264) are padded by repeating the last row or column.
    // A comment goes into the film's tags.
    bool open(const std::string& fileName, int width, int height, int frameRate, const FilmCodecChoice& codec,
              std::string& error, const std::string& comment = {});
    bool isOpen() const;
    // A picture of the film's size as RGB rows, top row first.
    bool writeFrame(const unsigned char* rgbTopRowFirst, int width, int height, std::string& error);
    // Writes what the encoder still holds and the file's index; false when
    // that fails. Nothing to do when not open.
    bool close(std::string& error);

    int framesWritten() const;
    int width() const;
    int height() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
