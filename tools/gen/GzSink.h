#pragma once

#include "Sink.h"

#include <zlib.h>

// gzip-compressed text to a file or to standard output.
class GzSink : public Sink {
public:
    // level: 0 (stored) to 9 (smallest).
    explicit GzSink(int gzipLevel) : level(gzipLevel) {}
    ~GzSink() override;
    bool open(const std::string& path) override;
    bool write(const char* data, std::size_t size) override;
    bool close() override;

private:
    bool fail(int code);

    int level;
    gzFile file = nullptr;
};
