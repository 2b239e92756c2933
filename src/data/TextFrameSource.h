#pragma once

#include "data/FrameIndex.h"
#include "data/FrameSource.h"
#include "data/TextBytes.h"

#include <memory>
#include <vector>

// Frames of a text run read back by their spans in the index, parsed as the
// load parses them, a piece at a time; the text comes from `bytes` (the file
// itself, or a gzip file inflated). A file whose size or time changed since it
// was indexed is not read: its frames may lie elsewhere now.
class TextFrameSource : public FrameSource {
public:
    TextFrameSource(std::shared_ptr<const FrameIndex> index, std::size_t lineLimit, std::unique_ptr<TextBytes> bytes);
    TextFrameSource(const TextFrameSource&) = delete;
    TextFrameSource& operator=(const TextFrameSource&) = delete;

    bool read(int frame, const FrameArrays& into, std::string& error) override;
    std::unique_ptr<FrameSource> another() const override;
    // The frame's particle lines, parsed but not kept; -1 when its first
    // line is no frame header, -2 when the file cannot be read (error says why).
    int linesOf(int frame, std::string& error);

private:
    int parseSpan(const FrameSpan& span, const FrameArrays& into, int particles, std::string& error);

    std::shared_ptr<const FrameIndex> index_;
    std::size_t lineLimit_;
    std::unique_ptr<TextBytes> bytes_;
    std::vector<char> text_;
};
