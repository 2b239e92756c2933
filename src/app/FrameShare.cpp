/*
 * Works out which slice of a run's frames one batch task renders. Option text becomes a FrameRange
 * or a Shard, or the shard is derived from SLURM's environment variables; shareOfFrames then clips
 * the range to the run and cuts the shard out of what is left. The two parsers change their result
 * only on success and otherwise fill in an error text. Text for people counts frames from 1 with
 * both ends included, while FrameShare holds 0-based frames with the end excluded.
 */
#include "app/FrameShare.h"

#include "app/CommandLineOptions.h"

#include <algorithm>
#include <cstdint>

namespace {

// An empty side is open; otherwise a frame number from 1.
bool readEnd(std::string_view text, std::optional<int>& end)
{
    if (text.empty())
        return true;
    int value = 0;
    // Zero and negatives are refused because shareOfFrames subtracts 1 to get a 0-based frame.
    if (!readInteger(text, value) || value < 1)
        return false;
    end = value;
    return true;
}

std::string quoted(std::string_view text)
{
    std::string q = "\"";
    q += text;
    q += '"';
    return q;
}

std::string framesText(int first, int last)
{
    return "frames " + std::to_string(first) + " to " + std::to_string(last);
}

// The variable as a whole number; its name and value in `error` otherwise.
bool slurmNumber(EnvironmentLookup environment, const char* name, int& value, std::string& error)
{
    const char* text = environment(name);
    if (!text) {
        error = std::string(name) + " is not set";
        return false;
    }
    if (!readInteger(text, value)) {
        error = std::string(name) + "=\"" + text + "\" is not a whole number";
        return false;
    }
    return true;
}

}  // namespace

bool parseFrameRange(std::string_view text, FrameRange& range, std::string& error)
{
    FrameRange parsed;
    std::size_t colon = text.find(':');
    // Without a colon an empty text has to be refused here, since readEnd would take it as an open
    // end. "5" gives first = last = 5, and "5:" leaves last open.
    bool read = colon == std::string_view::npos
        ? !text.empty() && readEnd(text, parsed.first)
        : readEnd(text.substr(0, colon), parsed.first) && readEnd(text.substr(colon + 1), parsed.last);
    if (colon == std::string_view::npos)
        parsed.last = parsed.first;
    if (!read) {
        error = quoted(text) + " is not FIRST:LAST with frame numbers from 1";
        return false;
    }
    if (parsed.first && parsed.last && *parsed.first > *parsed.last) {
        error = quoted(text) + " starts after it ends";
        return false;
    }
    range = parsed;
    return true;
}

bool parseShard(std::string_view text, Shard& shard, std::string& error)
{
    std::size_t slash = text.find('/');
    Shard parsed;
    // The missing slash is tested first, so the text is split only where there is one.
    if (slash == std::string_view::npos || !readInteger(text.substr(0, slash), parsed.index) ||
        !readInteger(text.substr(slash + 1), parsed.count)) {
        error = quoted(text) + " is not K/N";
        return false;
    }
    if (parsed.count < 1 || parsed.index < 1 || parsed.index > parsed.count) {
        error = quoted(text) + ": K must be 1 to N, and N at least 1";
        return false;
    }
    shard = parsed;
    return true;
}

SlurmShard shardFromSlurm(EnvironmentLookup environment)
{
    SlurmShard result;
    // The task id alone decides whether this is an array task. Once it is set, a missing MIN or
    // COUNT is an error rather than "no shard".
    const char* id = environment("SLURM_ARRAY_TASK_ID");
    if (!id)
        return result;
    int task = 0, min = 0, count = 0, step = 1;
    std::string& error = result.error;
    if (!slurmNumber(environment, "SLURM_ARRAY_TASK_ID", task, error) ||
        !slurmNumber(environment, "SLURM_ARRAY_TASK_MIN", min, error) ||
        !slurmNumber(environment, "SLURM_ARRAY_TASK_COUNT", count, error))
        return result;
    // Only an array with a step ("--array=0-30:10") sets it.
    if (environment("SLURM_ARRAY_TASK_STEP") && !slurmNumber(environment, "SLURM_ARRAY_TASK_STEP", step, error))
        return result;
    // Widened before subtracting, as the difference of two ints may not fit an int.
    std::int64_t offset = std::int64_t(task) - min;
    // step < 1 is tested before the remainder and the division, which would otherwise divide by
    // zero. Passing all tests puts offset / step in 0 to count - 1, so the shard index is in 1 to
    // count.
    if (count < 1 || step < 1 || offset < 0 || offset % step != 0 || offset / step >= count) {
        error = "SLURM array task " + std::to_string(task) + " is not one of " + std::to_string(count) +
            " tasks from " + std::to_string(min) + " in steps of " + std::to_string(step);
        return result;
    }
    // With "--array=0-30:10", task 20 has offset 20 and step 10, which makes it shard 3 of 4.
    result.shard = Shard{static_cast<int>(offset / step) + 1, count};
    result.why = "SLURM_ARRAY_TASK_ID=" + std::to_string(task) + ", " + std::to_string(count) + " tasks from " +
        std::to_string(min);
    if (step != 1)
        result.why += " in steps of " + std::to_string(step);
    return result;
}

namespace {

// "-frames 5:" as it was given.
std::string rangeText(const FrameRange& range)
{
    std::string text = "-frames ";
    if (range.first)
        text += std::to_string(*range.first);
    text += ':';
    if (range.last)
        text += std::to_string(*range.last);
    return text;
}

std::string shareReason(const std::optional<FrameRange>& range, const std::optional<Shard>& shard,
                        const std::string& why)
{
    // Builds text such as "shard 2 of 4 of -frames 5:", followed by why in brackets when there is
    // one.
    std::string reason;
    if (shard) {
        reason = "shard " + std::to_string(shard->index) + " of " + std::to_string(shard->count);
        if (range)
            reason += " of ";
    }
    if (range)
        reason += rangeText(*range);
    if (!why.empty())
        reason += " (" + why + ")";
    return reason;
}

}  // namespace

FrameShare shareOfFrames(int total, const std::optional<FrameRange>& range, const std::optional<Shard>& shard,
                         const std::string& why)
{
    FrameShare share;
    share.total = total;
    // Clipping to total makes a range that lies past the run empty: "50:60" of 40 frames gives
    // first = 40 and end = 40. The max on the next line keeps end from falling below first.
    share.first = range && range->first ? std::min(*range->first - 1, total) : 0;
    share.end = std::max(share.first, range && range->last ? std::min(*range->last, total) : total);
    share.rangeFirst = share.first;
    share.rangeEnd = share.end;
    if (shard) {
        // 64-bit because length times index can exceed an int: 100000 frames times shard 30000 is
        // 3000000000.
        const std::int64_t start = share.first;
        const std::int64_t length = share.end - share.first;
        // Each shard ends where the next one starts, so rounding down neither loses nor repeats a
        // frame: 10 frames in 3 shards are cut at 0, 3, 6 and 10. With more shards than frames
        // some are empty. The count must not be 0.
        share.first = static_cast<int>(start + length * (shard->index - 1) / shard->count);
        share.end = static_cast<int>(start + length * shard->index / shard->count);
    }
    // The first frame gains 1 to count from 1; the excluded 0-based end already equals the last
    // 1-based frame.
    std::string frames = share.empty() ? std::string("no frames") : framesText(share.first + 1, share.end);
    share.description = "rendering " + frames + " of " + std::to_string(total) + ": " + shareReason(range, shard, why);
    if (share.empty())
        share.description += "; nothing to do";
    return share;
}
