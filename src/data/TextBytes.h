#pragma once

#include "data/FrameIndex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The text of a run's files by offset, for reading frames back: a plain file
// is read where it lies; a gzip file is inflated from the access point before
// the offset. One object serves one thread at a time.
class TextBytes {
public:
    virtual ~TextBytes() = default;
    // `length` bytes of file `file` from `offset` in its text into `into`;
    // false with the reason (for the user) when they cannot be had.
    virtual bool read(std::uint32_t file, std::uint64_t offset, char* into, std::size_t length, std::string& error) = 0;
    // The same bytes for another thread.
    virtual std::unique_ptr<TextBytes> another() const = 0;
};

// Bytes of uncompressed files, read with pread; the last file read stays open.
class PlainFileBytes : public TextBytes {
public:
    explicit PlainFileBytes(std::shared_ptr<const std::vector<IndexedFile>> files) : files_(std::move(files)) {}
    ~PlainFileBytes() override;
    PlainFileBytes(const PlainFileBytes&) = delete;
    PlainFileBytes& operator=(const PlainFileBytes&) = delete;

    bool read(std::uint32_t file, std::uint64_t offset, char* into, std::size_t length, std::string& error) override;
    std::unique_ptr<TextBytes> another() const override;

private:
    bool openFile(std::uint32_t file, std::string& error);

    std::shared_ptr<const std::vector<IndexedFile>> files_;
    int fd_ = -1;
    std::uint32_t open_ = 0;  // the file fd_ reads
};
