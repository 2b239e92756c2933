#pragma once

#include "Sink.h"

#include <cstdio>

// Uncompressed text to a file or to standard output.
class PlainSink : public Sink {
public:
    ~PlainSink() override;
    bool open(const std::string& path) override;
    bool write(const char* data, std::size_t size) override;
    bool close() override;

private:
    bool fail();

    std::FILE* file = nullptr;
    bool isStdout = false;
};
