#pragma once

#include <optional>
#include <string>
#include <vector>

// The films of a run rendered in shards: each task writes a segment named
// after the film and its shard, and the joiner puts them back in order.

// "seg.mp4", shard 3 of 4 -> "seg-shard0003of0004.mp4" (wider numbers for
// more than 9999 shards).
std::string segmentFileName(const std::string& film, int index, int count);

// A segment's name taken apart; none for a name without the shard mark.
struct SegmentName {
    std::string film;  // the name given to -video
    int index = 0;
    int count = 0;
};
std::optional<SegmentName> parseSegmentName(const std::string& path);

// Segments named by shard are put in shard order, and all of one film's
// shards must be there; names without the mark keep the order given.
// False with the reason (naming a missing shard) otherwise.
bool orderSegments(std::vector<std::string>& segments, std::string& error);
