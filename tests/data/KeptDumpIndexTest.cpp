// A dump run's index kept in the cache folder: its files, frame entries and
// particles, so that the next load streams the run without parsing it.

#include "DumpRunFixtures.h"
#include "KeptIndexFixtures.h"
#include "data/DataMaxima.h"
#include "data/DumpReader.h"

#include <bit>
#include <climits>
#include <cmath>
#include <sys/time.h>

namespace {

// Checks that a dump run's kept index stands in for a whole parse, and is refused when it cannot.
// A first load parses the run and leaves the index; the tests then read that file back, decode it
// or patch it at fixed byte offsets, load again, and tell from the notice which way the load went.
// Frames and reports are compared with a load that keeps nothing. The order of loads matters: each
// one may use or replace the index left by the one before.
class KeptDumpIndex : public KeptIndexTest {};

void halfSecondSteps(ParticleDataReader& r)
{
    // The cast to a reference throws std::bad_cast for a reader of another kind, so this setup
    // fits dump runs only.
    dynamic_cast<DumpReader&>(r).timestepSize = 0.5;
}

// Zero for a plain run as well as for a gzip run without points, so callers compare it with what
// the case expects.
std::size_t keptPoints(const KeptRun& run)
{
    std::size_t points = 0;
    if (run.dump && run.dump->index->gzipFiles)
        for (const auto& file : *run.dump->index->gzipFiles)
            points += file->accessPoints.size();
    return points;
}

TEST_F(KeptDumpIndex, TheNextLoadStreamsFromItWithTheDataOfAWholeParse)
{
    struct Case {
        const char* what;
        std::function<std::string(const TempDir&)> write;
        // Counts ids, not lines written. For 18 frames starting with 20 atoms, particlesAt(17, 20)
        // = 20 + 3 * 8 = 44, though frame 17 writes 38 lines, the six multiples of 7 being away.
        int lastAtoms;  // in the last frame, the most of the run
        // Starts with the two spaces that part it from the sentence before it in the second load's
        // notice; empty when no file is skipped.
        const char* skipped = "";
        bool points = false;
    };
    const Case cases[] = {
        {"one file, atoms coming and going", [](const TempDir& d) { return writeDump(d, 18, 20, Columns::Full, 0); },
         particlesAt(17, 20)},
        {"no ids", [](const TempDir& d) { return writeDump(d, 12, 20, Columns::NoIds, 0); }, particlesAt(11, 20)},
        {"the columns change part-way",
         [](const TempDir& d) {
             std::string text;
             // Frames 0 to 5 have one set of columns and 6 to 11 the other, so the index has to
             // tell for each frame which layout its lines follow.
             for (int f = 0; f < 12; ++f)
                 text += dumpFrame(f, 20, f < 6 ? Columns::Full : Columns::Scaled);
             return d.write("changing.dump", text);
         },
         particlesAt(11, 20)},
        {"a pattern with a file that is no dump",
         [](const TempDir& d) {
             // The name matches the pattern dump*.txt that writeDump returns, so the load meets
             // this file among the run's own.
             d.write("dump5500.txt", "not a dump\n");
             return writeDump(d, 16, 20, Columns::Full, 4);
         },
         particlesAt(15, 20), "  Skipped files that are no dumps: dump5500.txt."},
        {"gzip, one file", [](const TempDir& d) { return writeDump(d, 24, 200, Columns::Scaled, 0, 6); },
         particlesAt(23, 200), "", true},
        {"gzip files of 8 frames", [](const TempDir& d) { return writeDump(d, 24, 200, Columns::Full, 8, 6); },
         particlesAt(23, 200), "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir run;
        const std::string name = c.write(run);
        // The reference has to leave no index behind: the next load would open from it, and its
        // notice would not be that of a first parse.
        const Expected e = loadKeepingNothing(name);
        LoadedRun first;
        loadRun(first, name, closePoints);
        ASSERT_EQ(first.loaded.failure, "");
        // In the first load's notice the skipped files come first, so the two leading spaces are
        // cut off and put back between the two sentences.
        EXPECT_EQ(first.notice,
                  std::string(c.skipped).substr(c.skipped[0] ? 2 : 0) + (c.skipped[0] ? "  " : "") +
                      "Its index is kept for the next load.");
        KeptRun kept;
        std::string why;
        ASSERT_TRUE(KeptIndex::decode(readFile(indexOf(name)), kept, why)) << why;
        // Checked both ways: a gzip case must have kept points, a plain one must have none.
        EXPECT_EQ(keptPoints(kept) > 0, c.points) << keptPoints(kept);

        resetDataMaxima();
        // Room for four frames of the grown run, set only after the first load. It lasts to the
        // end of this case, then the default returns, so the next case's reference load is not
        // held to it.
        DumpBudget budget(c.lastAtoms, 4);
        LoadedRun second;
        // No closePoints here: what the gzip cases need to reach a frame comes from the index.
        loadRun(second, name);
        ASSERT_EQ(second.loaded.failure, "");
        EXPECT_EQ(second.notice,
                  std::string("Opened from its kept index: frames are read from the file as they are shown.") +
                      c.skipped);
        Loaded& l = second.loaded;
        FrameCache* cache = l.system.frameStore()->streaming();
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(l.system.buildDataReport(), e.report);
        ASSERT_EQ(l.system.frameCount(), static_cast<int>(e.frames.size()));
        for (int f = 0; f < l.system.frameCount(); ++f)
            EXPECT_EQ(l.system.frameTime(f), e.times[static_cast<std::size_t>(f)]);
        const int last = l.system.frameCount() - 1;
        // Jumps from the end to the start, runs forwards, jumps to the middle and the end, then
        // runs backwards. The fixed frames up to 5 exist because the shortest case has 12.
        for (int f : {last, 0, 1, 2, last / 2, last - 1, 5, 4, 3})
            expectFrame(l, e, f);
        EXPECT_EQ(cache->failure(), "");

        // Frame times follow the timestep size of the load, not of the kept one.
        LoadedRun inSeconds;
        loadRun(inSeconds, name, halfSecondSteps);
        // rfind from position 0 gives 0 only when the notice begins with these words; what follows
        // them is left open.
        EXPECT_EQ(inSeconds.notice.rfind("Opened from its kept index", 0), 0u) << inSeconds.notice;
        for (int f = 0; f < inSeconds.loaded.system.frameCount(); ++f)
            EXPECT_EQ(inSeconds.loaded.system.frameTime(f), 0.5 * e.times[static_cast<std::size_t>(f)]);
    }
}

// The kept index of a gzip pattern (every section there is), its payloads
// changed one at a time to what no whole parse leaves.
TEST_F(KeptDumpIndex, DamagedSectionsAreRefusedWithoutAHugeAllocation)
{
    const std::string name = writeDump(dir, 24, 200, Columns::Full, 8, 6);
    LoadedRun first;
    loadRun(first, name, closePoints);
    ASSERT_EQ(first.loaded.failure, "");
    const std::string bytes = readFile(indexOf(name));
    KeptRun sound;
    std::string why;
    ASSERT_TRUE(KeptIndex::decode(bytes, sound, why)) << why;
    ASSERT_GT(keptPoints(sound), 0u);
    // Bytes of one frame entry, 108: file (4), start (8) and end (8) of the atom lines, atom count
    // (4), timestep (8), layout (4) and nine doubles of the box. The offsets in the cases follow
    // from it: the count is at 20, the timestep at 24, the layout at 32, the box at 36.
    const std::size_t entry = 4 + 8 + 8 + 4 + 8 + 4 + 9 * 8;
    const std::size_t names = bytes.find(" type id x y z", sectionAt(bytes, "COLS"));
    ASSERT_NE(names, std::string::npos);
    // A section is a 4 byte tag, an 8 byte length and the payload, hence the 12 taken off. In "
    // type id x y z" the x is at 9, so writing 'q' there leaves the layout without an x column.
    const std::size_t layoutAt = names - sectionAt(bytes, "COLS") - 12;
    // Ending the first frame 100 bytes after this start leaves fewer bytes than its 200 atoms need
    // lines.
    const std::uint64_t firstStart = number(bytes, sectionAt(bytes, "ENTR") + 12 + 4, 8);
    const std::uint64_t firstId = number(bytes, sectionAt(bytes, "PART") + 12, 8);
    struct Case {
        const char* what;
        const char* tag;
        std::size_t offset;  // in the section's payload
        std::uint64_t value;
        int bytes;
        const char* why;
    };
    // Counts such as 0x7fffffff have to be held against the section's size before anything is
    // sized by them: that many entries of 108 bytes would take some 232 GB. Floating point values
    // go in as their bit patterns. Particle records are 16 bytes apart, so PART 16 is the second
    // id, and giving it the first one's value makes a duplicate.
    const Case cases[] = {
        {"no particles", "DUMP", 0, 0, 4, "its run section is unsound"},
        {"gzip neither yes nor no", "DUMP", 12, 2, 1, "its run section is unsound"},
        {"more frames than entries", "DUMP", 4, 0x7fffffff, 4, "its frame entries are unsound"},
        {"more files than named", "DUMP", 8, 0xffffffffu, 4, "its files are unsound"},
        {"a file not named absolutely", "FILE", 21, 'x', 1, "its files are unsound"},
        {"a file name longer than the section", "FILE", 17, 0x7fffffff, 4, "its files are unsound"},
        {"atoms without positions", "COLS", layoutAt + 9, 'q', 1, "its atom columns are unsound"},
        {"an entry of a file not named", "ENTR", 0, 99, 4, "its frame entries are unsound"},
        {"an entry beyond what its file inflates to", "ENTR", 12, ~0ull >> 1, 8, "its frame entries are unsound"},
        {"more atoms than particles", "ENTR", 20, 0x7fffffff, 4, "its frame entries are unsound"},
        {"more atoms than its text has lines", "ENTR", 12, firstStart + 100, 8, "its frame entries are unsound"},
        {"an entry before the one it follows", "ENTR", entry + 4, 0, 8, "its frame entries are unsound"},
        {"a layout not listed", "ENTR", 32, 7, 4, "its frame entries are unsound"},
        {"a timestep beyond a double's whole numbers", "ENTR", 24, 1ull << 63, 8, "its frame entries are unsound"},
        {"a box bound that is no number", "ENTR", 36 + 8, std::bit_cast<std::uint64_t>(std::nan("")), 8,
         "its frame entries are unsound"},
        {"an endless box", "ENTR", 36 + 5 * 8, std::bit_cast<std::uint64_t>(INFINITY * 1.0), 8,
         "its frame entries are unsound"},
        {"an id twice", "PART", 16, firstId, 8, "its particles are unsound"},
        {"a negative radius", "PART", 12, std::bit_cast<std::uint32_t>(-1.0f), 4, "its particles are unsound"},
        {"a point beyond its file", "GZPF", 12, ~0ull >> 1, 8, "its access points are unsound"},
        {"more points than it holds", "GZPF", 0, 0xffffffffu, 4, "its access points are unsound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = bytes;
        // The reasons expected below are about contents, so the patched section must still pass
        // its checksum.
        patchSection(damaged, c.tag, c.offset, c.value, c.bytes);
        KeptRun run;
        EXPECT_FALSE(KeptIndex::decode(damaged, run, why));
        EXPECT_EQ(why, c.why);
    }
    // A gzip run without its points.
    std::string pointless = bytes;
    const std::size_t at = sectionAt(pointless, "GZPF");
    // Changing the tag's last letter hides the section while its length stays right, so the
    // sections after it are still found. The run section goes on saying gzip, and that is what
    // makes the points required.
    pointless[at + 3] = 'X';
    fixChecksum(pointless, at, at + 12 + number(pointless, at + 4, 8));
    KeptRun run;
    EXPECT_FALSE(KeptIndex::decode(pointless, run, why));
    EXPECT_EQ(why, "its access points are unsound");
}

// An index sound in itself that lies about its files (checksums made to
// match) is found out before the run opens from it: its first and last
// frames must read as it says.
TEST_F(KeptDumpIndex, AnIndexThatLiesAboutItsFilesIsRebuilt)
{
    const std::string name = writeDump(dir, 8, 20, Columns::Full, 4);
    LoadedRun first;
    loadRun(first, name);
    ASSERT_EQ(first.notice, "Its index is kept for the next load.");
    const std::string sound = readFile(indexOf(name));
    // The same 108 bytes as in the test above; the last of the 8 frames starts at 7 * 108 = 756.
    const std::size_t entry = 4 + 8 + 8 + 4 + 8 + 4 + 9 * 8;
    const std::int64_t firstStep = static_cast<std::int64_t>(number(sound, sectionAt(sound, "ENTR") + 12 + 24, 8));
    const std::int64_t lastStep =
        static_cast<std::int64_t>(number(sound, sectionAt(sound, "ENTR") + 12 + 7 * entry + 24, 8));
    const std::uint64_t firstId = number(sound, sectionAt(sound, "PART") + 12, 8);
    struct Case {
        const char* what;
        std::size_t offset;  // in ENTR, or PART when `particles`
        std::uint64_t value;
        int bytes;
        bool particles;
        std::string why;
    } cases[] = {
        {"an atom fewer in the first frame", 20, 19, 4, false,
         "timestep " + std::to_string(firstStep) + " does not read as it says"},
        {"an atom fewer in the last frame", 7 * entry + 20, 19, 4, false,
         "timestep " + std::to_string(lastStep) + " does not read as it says"},
        {"an id the files do not have", 0, firstId + 1000, 8, true,
         "timestep " + std::to_string(firstStep) + " does not read as it says"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string lie = sound;
        patchSection(lie, c.particles ? "PART" : "ENTR", c.offset, c.value, c.bytes);
        writeFile(indexOf(name), lie);
        LoadedRun rebuilt;
        loadRun(rebuilt, name);
        EXPECT_EQ(rebuilt.loaded.failure, "");
        EXPECT_EQ(rebuilt.loaded.system.frameCount(), 8);
        EXPECT_EQ(rebuilt.notice,
                  "Its kept index was damaged (" + c.why +
                      "): the file was read again and its index rebuilt.  Its index is kept for the "
                      "next load.");
        // Byte for byte the same, so the index depends on the run alone and the damaged one leaves
        // no trace.
        EXPECT_EQ(readFile(indexOf(name)), sound);
    }
}

// Sets access and modification time to whole seconds. A failing ASSERT leaves only this function;
// the test that called it goes on.
void setModified(const std::string& path, long seconds)
{
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

// A pattern's kept index is of its files as they were: a file more, or one
// named otherwise, makes it out of date; only a whole fresh parse is kept.
TEST_F(KeptDumpIndex, APatternWhoseFilesChangedIsReadAgain)
{
    const std::string name = writeDump(dir, 16, 20, Columns::Full, 4);
    // Fixed times from 1700000000 to 1700000012 make the file added later, at 1700000020, the
    // newest whatever the clock says.
    for (int f : {0, 4, 8, 12})
        setModified(dir.file(patternFile(f, 0)), 1700000000 + f);
    LoadedRun first;
    loadRun(first, name);
    ASSERT_EQ(first.notice, "Its index is kept for the next load.");
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* why;
        int frames;
    };
    // The changes run in the loop, in this order, and the second needs the file the first one
    // wrote. A rename keeps size and time, so only the names can give it away; the run has 17
    // frames in both cases.
    const Case cases[] = {
        {"a file written since",
         [&] {
             dir.write("dump16000.txt", dumpFrame(16, 20, Columns::Full));
             setModified(dir.file("dump16000.txt"), 1700000020);
         },
         "the file's size or time changed since", 17},
        // Its size and time together are as they were.
        {"a file named otherwise", [&] { fs::rename(dir.file("dump16000.txt"), dir.file("dump16001.txt")); },
         "its files changed since", 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        LoadedRun again;
        loadRun(again, name);
        EXPECT_EQ(again.loaded.failure, "");
        EXPECT_EQ(again.loaded.system.frameCount(), c.frames);
        EXPECT_EQ(again.notice,
                  std::string("Its kept index was out of date (") + c.why +
                      "): the file was read again and its index rebuilt.  Its index is kept for the next load.");
    }

    // A load cancelled or failing keeps nothing; a run without atoms and
    // files that mix plain and gzip text keep no index, and say why.
    const std::string cut = dir.write("cut.dump", dumpFrame(0, 20, Columns::Full) + "ITEM: TIMESTEP\n");
    LoadedRun failed;
    loadRun(failed, cut);
    EXPECT_NE(failed.loaded.failure, "");
    EXPECT_FALSE(fs::exists(indexOf(cut)));
    expectCancelledLoadKeepsNoIndex(writeDump(dir, 40, 20, Columns::Full, 0), 40);
    const std::string empty = dir.write("empty.dump",
                                        "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n0\n"
                                        "ITEM: BOX BOUNDS pp pp pp\n0 1\n0 1\n0 1\nITEM: ATOMS id x y z\n");
    LoadedRun atomless;
    loadRun(atomless, empty);
    EXPECT_EQ(atomless.notice, "Its index is not kept: the run holds no particles.");
    EXPECT_FALSE(fs::exists(indexOf(empty)));
    TempDir mixed;
    mixed.write("m0.txt", dumpFrame(0, 20, Columns::Full));
    // Gzip bytes under a plain name, so the mix shows only in the files' contents.
    mixed.write("m1.txt", gzipBytes(dumpFrame(1, 20, Columns::Full), 6));
    LoadedRun mix;
    loadRun(mix, mixed.file("m*.txt"));
    // Mixing is no failure of the load: the run opens, and only its index is not kept.
    EXPECT_EQ(mix.loaded.failure, "");
    EXPECT_EQ(mix.notice, "Its index is not kept: its files mix plain and gzip text.");
}

}  // namespace
