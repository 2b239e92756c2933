// The names and comments that tie a run's film segments together.

#include "output/FilmSegments.h"

#include "data/TestFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(FilmSegments, NamesCarryTheShardAndReadBack)
{
    // The shard part goes before the extension, and its numbers have at least four digits.
    EXPECT_EQ(segmentFileName("out/seg.mp4", 3, 4), "out/seg-shard0003of0004.mp4");
    // Both numbers are as wide as the count needs: 12000 has five digits, so 7 becomes 00007, and
    // names sort in shard order.
    EXPECT_EQ(segmentFileName("seg.mkv", 7, 12000), "seg-shard00007of12000.mkv");
    // The dot in the folder name is not an extension, so the shard part goes at the very end.
    EXPECT_EQ(segmentFileName("a.b/film", 1, 1), "a.b/film-shard0001of0001");
    std::optional<SegmentName> name = parseSegmentName("out/seg-shard0003of0004.mp4");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->film, "out/seg.mp4");
    EXPECT_EQ(name->index, 3);
    EXPECT_EQ(name->count, 4);
    // In turn: no shard part, an index above the count, an index of 0, no index, and a count too
    // large for a 32-bit int.
    for (const char* other : {"seg.mp4", "seg-shard0005of0004.mp4", "seg-shard0000of0004.mp4", "seg-shardof4.mp4",
                              "seg-shard1of99999999999.mp4"})
        EXPECT_FALSE(parseSegmentName(other)) << other;
}

TEST(FilmSegments, ShardsAreJoinedInShardOrder)
{
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> ordered;  // empty: refused
        const char* error;
    };
    // Shards 1 to 3 of 4 are accepted, so a missing shard is not refused at this step. Names
    // without a shard part keep the order given, but cannot be mixed with shards, and all shards
    // must share one film name and one count.
    const Case cases[] = {
        {{"s-shard0003of0004.mp4", "s-shard0001of0004.mp4", "s-shard0002of0004.mp4"},
         {"s-shard0001of0004.mp4", "s-shard0002of0004.mp4", "s-shard0003of0004.mp4"},
         ""},
        {{"b.mp4", "a.mp4"}, {"b.mp4", "a.mp4"}, ""},
        {{"s-shard0001of0004.mp4", "t-shard0002of0004.mp4"}, {}, "is not one of the 4 shards of \"s.mp4\""},
        {{"s-shard0001of0004.mp4", "s-shard0002of0003.mp4"}, {}, "is not one of the 4 shards"},
        {{"s-shard0001of0004.mp4", "other.mp4"}, {}, "\"other.mp4\" is not one of the 4 shards"},
        {{"s-shard0002of0004.mp4", "s-shard0002of0004.mp4"}, {}, "shard 2 is given twice"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> segments = c.given;
        std::string error;
        EXPECT_EQ(orderSegments(segments, error), !c.ordered.empty()) << error;
        if (!c.ordered.empty()) {
            EXPECT_EQ(segments, c.ordered);
        }
        // An empty text is found in every string, so this checks only the refused cases.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(FilmSegments, CommentsSayWhichFrames)
{
    // The first pair is the segment's own frames, the second those of the whole run; an empty
    // identity leaves out the "run" part.
    EXPECT_EQ(segmentComment({11, 20, 5, 40, {}}), "granulux frames 11-20 of 5-40");
    EXPECT_EQ(parseSegmentComment("granulux frames 11-20 of 5-40"), (SegmentFrames{11, 20, 5, 40, {}}));
    EXPECT_EQ(segmentComment({1, 2, 1, 4, "00c0ffee"}), "granulux frames 1-2 of 1-4 run 00c0ffee");
    EXPECT_EQ(parseSegmentComment("granulux frames 1-2 of 1-4 run 00c0ffee"), (SegmentFrames{1, 2, 1, 4, "00c0ffee"}));
    // Refused are frame 0, a range that runs backwards, ranges that reach past either end of the
    // run, a trailing space, foreign text and a malformed run identity.
    for (const char* other : {"", "granulux frames 0-2 of 0-4", "granulux frames 3-2 of 1-4",
                              "granulux frames 1-5 of 1-4", "granulux frames 1-2 of 2-4", "granulux frames 1-2 of 1-4 ",
                              "made with something else", "granulux frames 1-2 of 1-4 run x"})
        EXPECT_FALSE(parseSegmentComment(other)) << other;
}

// Tasks of one run agree on its identity; another file, or the same file
// changed, is another run.
TEST(FilmSegments, ARunIsKnownByItsFileAndFrames)
{
    TempDir dir;
    const std::string run = dir.write("run.dat", "* 0\n0 0 0\n");
    const std::string same = runIdentity(run, 40);
    EXPECT_EQ(same.size(), 16u);
    EXPECT_EQ(runIdentity(run, 40), same);
    EXPECT_NE(runIdentity(run, 41), same);
    // The content is the same and only the name differs, so the identity cannot rest on content
    // alone.
    EXPECT_NE(runIdentity(dir.write("other.dat", "* 0\n0 0 0\n"), 40), same);
    // Now the name is the same and the content has grown by a line, so the name alone is not
    // enough either.
    dir.write("run.dat", "* 0\n0 0 0\n1 1 1\n");
    EXPECT_NE(runIdentity(run, 40), same);
}

}  // namespace
