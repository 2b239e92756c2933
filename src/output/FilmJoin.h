#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Films joined without re-encoding: the segments' packets are copied one
// after the other into one film (FFmpeg's stream copy).

// What the joiner learns of one segment by reading it to its end.
struct FilmSegment {
    std::string codec;
    int width = 0;
    int height = 0;
    int rateNumerator = 0;
    int rateDenominator = 1;
    int frames = 0;
    // How far, in microseconds, decoding runs ahead of showing (B-frames);
    // segments encoded alike may still differ in it.
    std::int64_t decodeLead = 0;
    // The film's comment tag; batch mode's segments say their frames there.
    std::string comment;
};

// Reads every packet of the file's video stream and checks that they are
// as many as the file says it holds. False with the reason, which names
// the file, when it cannot be read, holds no video or was cut short.
bool readFilmSegment(const std::string& path, FilmSegment& segment, std::string& error);

// Writes `film` from the segments in the order given; `frames` is how many
// it holds. Every segment is read first: one that is missing, cut short or
// of another size, codec or frame rate than the first is named, and no film
// is written (an older file of that name stays as it was). Segments that
// say which frames of a run they hold must hold all of its frames, in order.
bool joinFilms(const std::string& film, const std::vector<std::string>& segments, int& frames, std::string& error);
