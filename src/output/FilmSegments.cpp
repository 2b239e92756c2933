#include "output/FilmSegments.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>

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
    const int width = std::max<int>(4, static_cast<int>(std::to_string(count).size()));
    std::filesystem::path path(film);
    std::string mark = "-shard" + padded(index, width) + "of" + padded(count, width);
    std::string stem = film.substr(0, film.size() - path.extension().string().size());
    return stem + mark + path.extension().string();
}

std::optional<SegmentName> parseSegmentName(const std::string& path)
{
    static const std::regex kMark(R"(^(.*)-shard([0-9]+)of([0-9]+)(\.[^./]*)$)");
    std::smatch match;
    if (!std::regex_match(path, match, kMark) || match[2].length() > 9 || match[3].length() > 9)
        return std::nullopt;
    SegmentName name{match[1].str() + match[4].str(), std::stoi(match[2].str()), std::stoi(match[3].str())};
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
    auto marked = std::find_if(names.begin(), names.end(), [](const auto& name) { return name.has_value(); });
    if (marked == names.end())
        return true;
    const SegmentName film = **marked;
    std::map<int, std::string> ordered;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!names[i] || names[i]->film != film.film || names[i]->count != film.count)
            return fail(error,
                        "\"" + segments[i] + "\" is not one of the " + std::to_string(film.count) + " shards of \"" +
                            film.film + "\"");
        if (!ordered.emplace(names[i]->index, segments[i]).second)
            return fail(error, "shard " + std::to_string(names[i]->index) + " is given twice");
    }
    segments.clear();
    for (auto& [index, segment] : ordered)
        segments.push_back(std::move(segment));
    return true;
}

std::string segmentComment(const SegmentFrames& frames)
{
    return "granulux frames " + std::to_string(frames.first) + "-" + std::to_string(frames.last) + " of " +
        std::to_string(frames.filmFirst) + "-" + std::to_string(frames.filmLast);
}

std::optional<SegmentFrames> parseSegmentComment(const std::string& comment)
{
    static const std::regex kFrames(R"(^granulux frames ([0-9]{1,9})-([0-9]{1,9}) of ([0-9]{1,9})-([0-9]{1,9})$)");
    std::smatch match;
    if (!std::regex_match(comment, match, kFrames))
        return std::nullopt;
    SegmentFrames frames{std::stoi(match[1].str()), std::stoi(match[2].str()), std::stoi(match[3].str()),
                         std::stoi(match[4].str())};
    if (frames.filmFirst < 1 || frames.filmFirst > frames.first || frames.first > frames.last ||
        frames.last > frames.filmLast)
        return std::nullopt;
    return frames;
}
