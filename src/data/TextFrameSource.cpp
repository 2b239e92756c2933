/*
 * Reads single frames back through the index. read checks the frame number and the file's
 * identity, has parseSpan feed the frame's text to a FrameTextParse piece by piece, and orients
 * the result only once the line count matches. linesOf takes the same path with empty arrays and
 * zero particles, so it only counts. text_ is reused from call to call, which is why another
 * builds a new object that shares nothing but the index.
 */
#include "data/TextFrameSource.h"

#include "data/KeptIndex.h"
#include "data/ParticleDataReader.h"

#include <algorithm>
#include <cstring>

namespace {
// Text read at a time: whole lines of it are parsed, the rest waits for more.
constexpr std::size_t kPiece = std::size_t(1) << 20;
}  // namespace

TextFrameSource::TextFrameSource(std::shared_ptr<const FrameIndex> index, std::size_t lineLimit,
                                 std::unique_ptr<TextBytes> bytes)
    : index_(std::move(index)), lineLimit_(lineLimit), bytes_(std::move(bytes))
{
}

std::unique_ptr<FrameSource> TextFrameSource::another() const
{
    return std::make_unique<TextFrameSource>(index_, lineLimit_, bytes_->another());
}

bool TextFrameSource::read(int frame, const FrameArrays& into, std::string& error)
{
    const std::string quoted = "\"" + index_->fileName + "\"";
    if (frame < 0 || frame >= index_->frames()) {
        error = "Frame " + std::to_string(frame + 1) + " of " + quoted + " was never indexed";
        return false;
    }
    FileIdentity now;
    if (!fileIdentity(index_->fileName, now) || !(now == index_->identity)) {
        error = quoted + " changed on disk after it was loaded (its size or time differ); load it again";
        return false;
    }
    const int n = index_->particles;
    const int lines = parseSpan(index_->spans[static_cast<std::size_t>(frame)], into, n, error);
    if (lines == -2)
        return false;
    // A count of -1 (no frame header) lands here too: the file's identity matches, yet the index
    // does not describe its text, so the index is forgotten.
    if (lines != n) {
        error = "Frame " + std::to_string(frame + 1) + " of " + quoted + " no longer reads as it was indexed";
        KeptIndex::forget(index_->fileName);
        return false;
    }
    orientFrame(into, 0, n, true);
    return true;
}

// The span's particle lines (see FrameTextParse::lines), or -2 when the file
// cannot be read.
int TextFrameSource::linesOf(int frame, std::string& error)
{
    if (frame < 0 || frame >= index_->frames()) {
        error = "frame " + std::to_string(frame + 1) + " was never indexed";
        return -2;
    }
    return parseSpan(index_->spans[static_cast<std::size_t>(frame)], FrameArrays{}, 0, error);
}

int TextFrameSource::parseSpan(const FrameSpan& span, const FrameArrays& into, int particles, std::string& error)
{
    // The lengths below are unsigned, so an end before the start would wrap to a huge size.
    if (span.end < span.start) {
        error = "Cannot read \"" + index_->fileName + "\" again: its index is damaged";
        return -2;
    }
    text_.resize(kPiece);
    FrameTextParse parse{index_->quaternions, lineLimit_, particles};
    std::uint64_t at = span.start;
    std::size_t held = 0;
    for (;;) {
        // Fills the buffer behind the unparsed tail: with 48 bytes held, at most 1048576 - 48 =
        // 1048528 are read.
        const std::size_t bytes = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece - held, span.end - at));
        if (!bytes_->read(span.file, at, text_.data() + held, bytes, error))
            return -2;
        at += bytes;
        held += bytes;
        const bool last = at == span.end;
        const std::size_t used = parse.chunk(std::string_view(text_.data(), held), last, into);
        if (last)
            return parse.lines();
        // The tail is an unfinished line; it moves to the front for the next piece to complete.
        // The two ranges can overlap, hence memmove.
        std::memmove(text_.data(), text_.data() + used, held - used);
        held -= used;
    }
}
