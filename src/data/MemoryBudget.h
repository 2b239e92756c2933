#pragma once

#include <cstdint>
#include <string>

class FrameStore;

// The memory a run may take before its frames are streamed from disk: a run
// over it keeps a bounded cache of its frames in memory and reads the others
// from the file on demand.
class MemoryBudget {
public:
    // Bytes; by default half of the physical memory.
    static std::uint64_t bytes();
    // 0 goes back to the default.
    static void setBytes(std::uint64_t bytes);
    static std::uint64_t defaultBytes();
    // 2^20 bytes a megabyte, rounded up; 0 for none.
    static std::uint64_t fromMegabytes(double mb);

    // MB as the user writes them (a positive number of 2^20 bytes,
    // fractions allowed); false when the text is not one.
    static bool parseMegabytes(const std::string& text, std::uint64_t& bytes);
    // The bytes in MB for messages, rounded up: a least budget so written works.
    static std::string megabytesText(std::uint64_t bytes);
};

// What the message line says of a run streamed from disk; empty for a run in
// memory. Under the data lock.
std::string streamingNote(const FrameStore* store);
