/*
 * Records captured frames into a film through a FilmEncoder that is opened late, by the first
 * frame or by open(). The settings are kept here and handed over only at opening, so a setter
 * stores the new value and finishes the film that had the old one. The next frame then starts a
 * new film with the stored settings.
 */
#include "output/AviWriter.h"

#include <algorithm>
#include <filesystem>

AviWriter::~AviWriter()
{
    close();
}

// The last choice is offered again while it suits the file's container.
bool AviWriter::chooseCodec()
{
    // The chooser works on a copy, so that cancelling leaves the last accepted codec in place.
    FilmCodecChoice choice = defaultFilmCodec(fileName_);
    if (!codec_.codec.empty()) {
        auto codecs = filmCodecsFor(fileName_);
        if (std::ranges::any_of(codecs, [this](const FilmCodec& c) { return c.name == codec_.codec; }))
            choice = codec_;
    }
    codecRefused_ = chooser_ && !chooser_(fileName_, choice);
    if (codecRefused_) {
        error_ = "No codec chosen for " + fileName_ + ": the film is not recorded";
        return false;
    }
    codec_ = choice;
    return true;
}

bool AviWriter::open()
{
    close();
    // Checked before the codec is asked for, so that nobody chooses one for a name that cannot be
    // recorded.
    if (filmContainerFor(fileName_).empty()) {
        error_ = "Cannot record " + fileName_ + ": films are .avi, .mp4 or .mkv files";
        return false;
    }
    if (!chooseCodec())
        return false;
    return encoder_.open(fileName_, width_, height_, frameRate_, codec_, error_);
}

bool AviWriter::close()
{
    if (!isOpen())
        return false;
    return encoder_.close(error_);
}

bool AviWriter::reopen()
{
    return isOpen() && close() && open();
}

bool AviWriter::finish()
{
    // Unlike close(), this counts nothing open as success, which is what a setter needs.
    return !isOpen() || close();
}

namespace {
// "clip.avi" -> the first of "clip-2.avi", "clip-3.avi", ... not on disk
// ("clip-2.avi" counts on from 3).
std::string nextFreeFilmName(const std::string& name)
{
    const std::filesystem::path path(name);
    std::string stem = path.stem().string();
    int number = 2;
    const std::size_t dash = stem.rfind('-');
    // Only one to seven digits after the last dash count as a number, so stoi cannot overflow:
    // "clip-7" goes on from 8, while "clip-20240101" becomes "clip-20240101-2".
    if (dash != std::string::npos && dash + 1 < stem.size() &&
        stem.find_first_not_of("0123456789", dash + 1) == std::string::npos && stem.size() - dash < 9) {
        number = std::stoi(stem.substr(dash + 1)) + 1;
        stem.resize(dash);
    }
    for (;; ++number) {
        const std::filesystem::path next =
            path.parent_path() / (stem + "-" + std::to_string(number) + path.extension().string());
        std::error_code unknown;
        if (!std::filesystem::exists(next, unknown) && !unknown)
            return next.string();
    }
}
}  // namespace

// A film with frames that a new size or rate finishes is kept: the next one
// goes to the next numbered name, never over it.
bool AviWriter::finishKeeping()
{
    if (!isOpen())
        return true;
    // Read before closing, since the encoder reports 0 frames once it is closed.
    const bool recorded = encoder_.framesWritten() > 0;
    const bool finished = close();
    if (recorded)
        fileName_ = nextFreeFilmName(fileName_);
    return finished;
}

bool AviWriter::setFrameRate(int framesPerSecond)
{
    if (framesPerSecond == frameRate_)
        return true;
    frameRate_ = std::max(framesPerSecond, 1);
    return finishKeeping();
}

bool AviWriter::setSize(int width, int height)
{
    if (width == width_ && height == height_)
        return true;
    width_ = width;
    height_ = height;
    return finishKeeping();
}

bool AviWriter::setFileName(const std::string& name)
{
    if (name == fileName_)
        return true;
    // The open film keeps its old name, as the encoder holds its own copy.
    fileName_ = name;
    return finish();
}

bool AviWriter::writeFrame(const unsigned char* rgbTopRowFirst, int width, int height)
{
    if (width != width_ || height != height_) {
        error_ = "Frame of " + std::to_string(width) + " x " + std::to_string(height) + " not recorded: the film " +
            fileName_ + " is " + std::to_string(width_) + " x " + std::to_string(height_);
        return false;
    }
    if (!isOpen() && !open())
        return false;
    if (encoder_.writeFrame(rgbTopRowFirst, width, height, error_))
        return true;
    // What was written before stays playable.
    std::string failure = error_;
    close();
    error_ = failure;
    return false;
}
