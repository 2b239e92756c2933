// Which frames a batch task renders: ranges, shards and SLURM job arrays.

#include "app/FrameShare.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The range and shard numbers given in the cases count from 1 and include their last frame, while
// the results count from 0 and leave out the end. FrameRange{3, 5} therefore becomes first 2 and
// end 5, which is three frames.
struct ShareCase {
    int total;
    std::optional<FrameRange> range;
    std::optional<Shard> shard;
    int first;  // 0-based, as rendered
    // One past the last frame; equal to first when there is nothing to render.
    int end;
};

// The shards of a run cover it once, in order; the range cuts at the run's end.
TEST(FrameShare, RangesAndShardsOfARun)
{
    // Shard k of n runs from total*(k-1)/n to total*k/n, rounded down. Ten frames in four shards
    // are cut at 0, 2, 5, 7 and 10, so shard 2 is 2 to 5. With a range, its frames are what is
    // divided: 3 to 10 is eight frames, and the second half starts at 2 + 4 = 6. The last case
    // multiplies to about 2e18, far beyond 32 bits.
    const ShareCase cases[] = {
        {10, std::nullopt, std::nullopt, 0, 10},
        {10, FrameRange{3, 5}, std::nullopt, 2, 5},
        {10, FrameRange{std::nullopt, 4}, std::nullopt, 0, 4},
        {10, FrameRange{8, std::nullopt}, std::nullopt, 7, 10},
        {10, FrameRange{8, 99}, std::nullopt, 7, 10},
        {10, FrameRange{11, 20}, std::nullopt, 10, 10},
        {10, std::nullopt, Shard{1, 4}, 0, 2},
        {10, std::nullopt, Shard{2, 4}, 2, 5},
        {10, std::nullopt, Shard{4, 4}, 7, 10},
        {10, FrameRange{3, 10}, Shard{2, 2}, 6, 10},
        // More tasks than frames: some shards are empty.
        {3, std::nullopt, Shard{1, 5}, 0, 0},
        {3, std::nullopt, Shard{2, 5}, 0, 1},
        {3, std::nullopt, Shard{5, 5}, 2, 3},
        {0, std::nullopt, Shard{1, 1}, 0, 0},
        // No overflow for a huge count.
        {2000000000, std::nullopt, Shard{999999999, 1000000000}, 1999999996, 1999999998},
    };
    for (const ShareCase& c : cases) {
        FrameShare share = shareOfFrames(c.total, c.range, c.shard, "");
        SCOPED_TRACE(share.description);
        EXPECT_EQ(share.first, c.first);
        EXPECT_EQ(share.end, c.end);
        EXPECT_EQ(share.total, c.total);
    }
}

TEST(FrameShare, EveryFrameInExactlyOneShard)
{
    for (int total : {1, 7, 40, 41})
        for (int count : {1, 3, 4, 50}) {
            // The first frame not yet covered. Each share must start exactly here, so a gap or an
            // overlap fails at once; an empty share starts here too and moves nothing.
            int next = 0;
            for (int k = 1; k <= count; ++k) {
                FrameShare share = shareOfFrames(total, std::nullopt, Shard{k, count}, "");
                ASSERT_EQ(share.first, next) << total << " " << k << "/" << count;
                next = std::max(next, share.end);
            }
            // The last shard must end at the run's end. With 1 frame and 50 shards, the first 49
            // are empty and the last takes the frame.
            EXPECT_EQ(next, total);
        }
}

TEST(FrameShare, TheMessageSaysWhichFramesAndWhy)
{
    EXPECT_EQ(shareOfFrames(40, std::nullopt, Shard{2, 4}, "SLURM_ARRAY_TASK_ID=3").description,
              "rendering frames 11 to 20 of 40: shard 2 of 4 (SLURM_ARRAY_TASK_ID=3)");
    // Frames 5 to 40 are 36, so the first half is 18 frames, 5 to 22. With an empty last argument
    // the message has no parentheses.
    EXPECT_EQ(shareOfFrames(40, FrameRange{5, std::nullopt}, Shard{1, 2}, "").description,
              "rendering frames 5 to 22 of 40: shard 1 of 2 of -frames 5:");
    EXPECT_EQ(shareOfFrames(4, FrameRange{9, 12}, std::nullopt, "").description,
              "rendering no frames of 4: -frames 9:12; nothing to do");
}

// Takes the place of the process environment, so the results do not change when the tests
// themselves run inside a SLURM job.
std::map<std::string, std::string> environment;

// Answers as getenv does, with null for a name that is not set. The pointer leads into the map's
// own string and is good only until the map is next assigned.
char* lookUp(const char* name)
{
    auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.data();
}

TEST(FrameShare, ShardOfASlurmJobArrayTask)
{
    struct Case {
        std::map<std::string, std::string> variables;
        std::optional<Shard> shard;
        const char* error;
    };
    // The shard number is (ID - MIN) / STEP + 1, with a step of 1 when none is set. Task 20 from 0
    // in steps of 10 is shard 3, and task 7 from 4 is shard 4. No array task ID means no shard and
    // no error. An ID below the minimum, past the last task or between two steps is an error, as
    // is a value with a trailing space.
    const Case cases[] = {
        {{}, std::nullopt, ""},
        {{{"SLURM_JOB_ID", "7"}}, std::nullopt, ""},
        {{{"SLURM_ARRAY_TASK_ID", "1"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
         Shard{1, 4},
         ""},
        {{{"SLURM_ARRAY_TASK_ID", "7"}, {"SLURM_ARRAY_TASK_MIN", "4"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
         Shard{4, 4},
         ""},
        {{{"SLURM_ARRAY_TASK_ID", "20"},
          {"SLURM_ARRAY_TASK_MIN", "0"},
          {"SLURM_ARRAY_TASK_COUNT", "4"},
          {"SLURM_ARRAY_TASK_STEP", "10"}},
         Shard{3, 4},
         ""},
        {{{"SLURM_ARRAY_TASK_ID", "x"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
         std::nullopt,
         "SLURM_ARRAY_TASK_ID=\"x\" is not a whole number"},
        {{{"SLURM_ARRAY_TASK_ID", "2"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_COUNT", "4 "}},
         std::nullopt,
         "SLURM_ARRAY_TASK_COUNT=\"4 \" is not a whole number"},
        {{{"SLURM_ARRAY_TASK_ID", "2"}, {"SLURM_ARRAY_TASK_MIN", "1"}},
         std::nullopt,
         "SLURM_ARRAY_TASK_COUNT is not set"},
        {{{"SLURM_ARRAY_TASK_ID", "6"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
         std::nullopt,
         "SLURM array task 6 is not one of 4 tasks from 1 in steps of 1"},
        {{{"SLURM_ARRAY_TASK_ID", "0"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
         std::nullopt,
         "SLURM array task 0 is not one of 4 tasks from 1 in steps of 1"},
        {{{"SLURM_ARRAY_TASK_ID", "1"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_COUNT", "0"}},
         std::nullopt,
         "SLURM array task 1 is not one of 0 tasks from 1 in steps of 1"},
        {{{"SLURM_ARRAY_TASK_ID", "5"},
          {"SLURM_ARRAY_TASK_MIN", "0"},
          {"SLURM_ARRAY_TASK_COUNT", "4"},
          {"SLURM_ARRAY_TASK_STEP", "10"}},
         std::nullopt,
         "SLURM array task 5 is not one of 4 tasks from 0 in steps of 10"},
    };
    for (const Case& c : cases) {
        // The lookup reads this map, so it must be filled before the call.
        environment = c.variables;
        SlurmShard slurm = shardFromSlurm(lookUp);
        SCOPED_TRACE(slurm.why);
        EXPECT_EQ(slurm.shard, c.shard);
        EXPECT_EQ(slurm.error, c.error);
    }
}

}  // namespace
