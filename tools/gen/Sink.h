#pragma once

#include <cstddef>
#include <string>

// Where the text goes. Each call returns false on failure, after which
// error() says why.
class Sink {
public:
    virtual ~Sink() = default;
    // path "-" is standard output.
    virtual bool open(const std::string& path) = 0;
    virtual bool write(const char* data, std::size_t size) = 0;
    // Flushes and closes; reports errors that only show at the end, such as
    // a full disk.
    virtual bool close() = 0;
    const std::string& error() const { return message; }

protected:
    std::string message;
};
