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

// Segments named by shard are put in shard order (all must be shards of
// one film, each once); names without the mark keep the order given.
bool orderSegments(std::vector<std::string>& segments, std::string& error);

// The run's frames a segment holds and those that all the segments of its
// film hold together (1-based, inclusive), kept in its comment tag
// ("granulux frames 11-20 of 1-40"), so that the joiner can tell a missing
// segment from a shard that had no frames and wrote none. The run's
// identity follows (" run 1f0c..."), so that parts of two runs are not
// joined; segments written before it was kept have none.
struct SegmentFrames {
    int first = 0;
    int last = 0;
    int filmFirst = 0;
    int filmLast = 0;
    std::string run;
    bool operator==(const SegmentFrames&) const = default;
};
// A run's identity: a hash of its file's absolute name, size and
// modification time (a pattern's name alone) and its frame count.
std::string runIdentity(const std::string& file, int frames);
std::string segmentComment(const SegmentFrames& frames);
std::optional<SegmentFrames> parseSegmentComment(const std::string& comment);
