#pragma once

#include <optional>
#include <string>
#include <string_view>

// Which of a run's frames one batch task renders: "-frames FIRST:LAST",
// "-shard K/N", or the task's place in a SLURM job array. Images keep the
// numbers of the whole run, so the tasks' images together are the run's.

// 1-based and inclusive; an open end is the run's own.
struct FrameRange {
    std::optional<int> first;
    std::optional<int> last;
    bool operator==(const FrameRange&) const = default;
};

// The index-th (from 1) of count equal, contiguous parts.
struct Shard {
    int index = 1;
    int count = 1;
    bool operator==(const Shard&) const = default;
};

// "FIRST:LAST", ":LAST", "FIRST:", ":" or "N" (that frame alone). False
// with the reason when the text is none of these or FIRST is after LAST.
bool parseFrameRange(std::string_view text, FrameRange& range, std::string& error);

// "K/N" with 1 <= K <= N.
bool parseShard(std::string_view text, Shard& shard, std::string& error);

// Reads an environment variable; null when it is not set.
using EnvironmentLookup = char* (*)(const char*);

// This task's shard when it runs in a SLURM job array (SLURM_ARRAY_TASK_ID,
// _MIN, _COUNT and, where set, _STEP); no shard outside one.
struct SlurmShard {
    std::optional<Shard> shard;
    // Which task of which array, for the message that says why.
    std::string why;
    // Set when the variables make no shard (not numbers, task out of range).
    std::string error;
};
SlurmShard shardFromSlurm(EnvironmentLookup environment);

// Frames [first, end) of the run's 0-based frames, and why.
struct FrameShare {
    int first = 0;
    int end = 0;
    // The frames of the whole run, and the range asked for before it was
    // shared out.
    int total = 0;
    int rangeFirst = 0;
    int rangeEnd = 0;
    // "frames 11 to 20 of 40" and its reason, for standard error.
    std::string description;
    bool empty() const { return end <= first; }
};

// `total` frames, the range asked for (if any) and then the shard of it;
// `why` says where the shard came from.
FrameShare shareOfFrames(int total, const std::optional<FrameRange>& range, const std::optional<Shard>& shard,
                         const std::string& why);
