/*
 * Names the segments of a sharded film, sorts them by those names, and writes and reads the
 * comment that says which frames a segment holds. Both parsers work on a string_view that shrinks
 * from the front: each step takes a literal or a number off it, and text that does not fit to its
 * end yields no result. The run identity is a hash that goes into the comment as sixteen hex
 * digits.
 */
#include "output/FilmSegments.h"

#include "data/FrameIndex.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string_view>

namespace {

std::string padded(int value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

}  // namespace

std::string segmentFileName(const std::string& film, int index, int count)
{
    // Both numbers share the width of the count, at least four: shard 3 of 12000 gives
    // "-shard00003of12000".
    const int width = std::max<int>(4, static_cast<int>(std::to_string(count).size()));
    std::filesystem::path path(film);
    std::string mark = "-shard" + padded(index, width) + "of" + padded(count, width);
    std::string stem = film.substr(0, film.size() - path.extension().string().size());
    return stem + mark + path.extension().string();
}

namespace {

// Takes `literal` off the front of `text`.
bool take(std::string_view& text, std::string_view literal)
{
    if (!text.starts_with(literal))
        return false;
    text.remove_prefix(literal.size());
    return true;
}

// Takes 1 to 9 digits off the front of `text`.
bool takeNumber(std::string_view& text, int& value)
{
    std::size_t digits = 0;
    // Looks one digit past the limit so that a ten-digit number is refused rather than split. Nine
    // digits, at most 999999999, fit an int, so the conversion below cannot overflow.
    while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 9)
        return false;
    std::from_chars(text.data(), text.data() + digits, value);
    text.remove_prefix(digits);
    return true;
}

}  // namespace

std::optional<SegmentName> parseSegmentName(const std::string& path)
{
    const std::size_t folder = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot counts as the start of the extension only after the last slash; in "out.d/seg" the
    // name runs to the end of the path.
    const std::size_t end =
        dot != std::string::npos && (folder == std::string::npos || dot > folder) ? dot : path.size();
    const std::size_t mark = path.rfind("-shard", end);
    if (mark == std::string::npos || (folder != std::string::npos && mark < folder))
        return std::nullopt;
    std::string_view rest = std::string_view(path).substr(mark, end - mark);
    // The film's name is the path with the mark cut out: "a/seg-shard0003of0004.mp4" gives
    // "a/seg.mp4" and leaves "-shard0003of0004" to be parsed.
    SegmentName name{path.substr(0, mark) + path.substr(end), 0, 0};
    if (!take(rest, "-shard") || !takeNumber(rest, name.index) || !take(rest, "of") || !takeNumber(rest, name.count) ||
        !rest.empty())
        return std::nullopt;
    if (name.index < 1 || name.index > name.count)
        return std::nullopt;
    return name;
}

namespace {

bool fail(std::string& error, std::string message)
{
    error = std::move(message);
    return false;
}

}  // namespace

bool orderSegments(std::vector<std::string>& segments, std::string& error)
{
    std::vector<std::optional<SegmentName>> names;
    for (const std::string& segment : segments)
        names.push_back(parseSegmentName(segment));
    // One marked name is enough to require the mark of all; with none, the list is left as it is.
    auto marked = std::find_if(names.begin(), names.end(), [](const auto& name) { return name.has_value(); });
    if (marked == names.end())
        return true;
    const SegmentName film = **marked;
    std::map<int, std::string> ordered;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Film and count must both match, so "seg-shard0001of0004.mp4" and
        // "seg-shard0002of0005.mp4" do not mix. A gap in the shard numbers is let through here:
        // shards 1 and 3 of 4 pass.
        if (!names[i] || names[i]->film != film.film || names[i]->count != film.count)
            return fail(error,
                        "\"" + segments[i] + "\" is not one of the " + std::to_string(film.count) + " shards of \"" +
                            film.film + "\"");
        if (!ordered.emplace(names[i]->index, segments[i]).second)
            return fail(error, "shard " + std::to_string(names[i]->index) + " is given twice");
    }
    // The caller's list is changed only once every name has passed. The map runs in rising index
    // order, which gives the shard order.
    segments.clear();
    for (auto& [index, segment] : ordered)
        segments.push_back(std::move(segment));
    return true;
}

std::string segmentComment(const SegmentFrames& frames)
{
    return "granulux frames " + std::to_string(frames.first) + "-" + std::to_string(frames.last) + " of " +
        std::to_string(frames.filmFirst) + "-" + std::to_string(frames.filmLast) +
        (frames.run.empty() ? "" : " run " + frames.run);
}

std::string runIdentity(const std::string& file, int frames)
{
    std::error_code failed;
    std::string text = std::filesystem::absolute(file, failed).string();
    FileIdentity identity;
    // Without a size and time, as for a pattern that names no single file, the hash rests on the
    // name and the frame count. The line breaks keep neighbouring numbers apart: 12 then 3 must
    // not read like 1 then 23.
    if (fileIdentity(file, identity)) {
        text += '\n';
        text += std::to_string(identity.size);
        text += '\n';
        text += std::to_string(identity.modifiedNs);
    }
    text += '\n';
    text += std::to_string(frames);
    // FNV-1a, 64 bits.
    std::uint64_t hash = 14695981039346656037ull;
    // The product wraps modulo 2^64, as unsigned arithmetic does and the hash needs.
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::optional<SegmentFrames> parseSegmentComment(const std::string& comment)
{
    std::string_view text = comment;
    SegmentFrames f;
    // The order of the tests is the grammar: each one that succeeds moves `text` on for the next.
    if (!take(text, "granulux frames ") || !takeNumber(text, f.first) || !take(text, "-") ||
        !takeNumber(text, f.last) || !take(text, " of ") || !takeNumber(text, f.filmFirst) || !take(text, "-") ||
        !takeNumber(text, f.filmLast))
        return std::nullopt;
    if (take(text, " run ")) {
        f.run = std::string(text);
        text = {};
    }
    // The run identity takes all that follows " run ", so a stray character after it fails the
    // lowercase hex test; without a run, nothing may follow the last number.
    if (!text.empty() || f.run.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    // The segment must lie within the film: 11-20 of 1-40 passes, 11-20 of 12-40 does not.
    if (f.filmFirst < 1 || f.filmFirst > f.first || f.first > f.last || f.last > f.filmLast)
        return std::nullopt;
    return f;
}
