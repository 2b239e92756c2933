#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A run's text by byte offset, for reading frames back: the file itself for
// plain text, its inflated content for gzip. One reader serves one thread at
// a time.
class TextBytes {
public:
    virtual ~TextBytes() = default;
    // `n` bytes of text from offset `at` into `to`; false with the reason (for
    // the user) when they cannot be read.
    virtual bool read(std::uint64_t at, char* to, std::size_t n, std::string& error) = 0;
    // A reader of the same text for another thread.
    virtual std::unique_ptr<TextBytes> another() const = 0;
};

// A plain file's bytes, read where they lie.
class FileBytes : public TextBytes {
public:
    explicit FileBytes(std::string fileName);
    ~FileBytes() override;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    bool read(std::uint64_t at, char* to, std::size_t n, std::string& error) override;
    std::unique_ptr<TextBytes> another() const override;

private:
    std::string fileName_;
    int fd_ = -1;
};
