#pragma once

#include "output/FilmEncoder.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A film encoded on a worker thread while the next pictures draw. Pictures
// go in in order; the drawing thread waits rather than pile them up. The
// first failure stops the film (what was written stays playable) and is
// kept until it is reported.
class FilmRecorder {
public:
    // `encoder` must be open; the recorder owns it until finish().
    explicit FilmRecorder(FilmEncoder& encoder, std::size_t capacity = 2);
    // Finishes the film if finish() was not called.
    ~FilmRecorder();
    FilmRecorder(const FilmRecorder&) = delete;
    FilmRecorder& operator=(const FilmRecorder&) = delete;

    // RGB rows, top row first. False, with the failure, once the film failed.
    bool push(std::vector<unsigned char> rgb, int width, int height, std::string& error);
    // Waits for the pictures still waiting, then closes the film; false with
    // the first failure.
    bool finish(std::string& error);

private:
    struct Picture {
        std::vector<unsigned char> rgb;
        int width = 0, height = 0;
    };
    void run();

    FilmEncoder& encoder_;
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Picture> waiting_;
    bool stopping_ = false;
    bool finished_ = false;
    std::string failure_;
    std::thread worker_;
};
