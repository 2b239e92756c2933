// A run's index kept in the cache folder: the next load opens the run from it
// with the same data as a whole parse; a damaged or stale one is rebuilt.

#include "data/KeptIndex.h"
#include "GzipBytes.h"
#include "KeptIndexFixtures.h"
#include "StreamingFixtures.h"
#include "data/DataMaxima.h"
#include "data/FrameCache.h"
#include "data/GzipRandomAccess.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <zlib.h>

namespace {

// Each run is loaded three times: once keeping nothing, for the expected data; once parsed whole,
// which leaves an index; and once more, which must open from that index and agree with the first
// two.
TEST_F(KeptIndexTest, TheNextLoadOpensFromItWithTheDataOfAWholeParse)
{
    for (const bool quaternions : {true, false}) {
        SCOPED_TRACE(quaternions ? "13 columns" : "12 columns");
        const int n = 40, frames = 17;
        const std::string name = dir.write(quaternions ? "q.dat" : "e.dat", variedRun(frames, n, quaternions));
        // Taken before any load that keeps an index, so that it has to be a whole parse. The
        // helper turns keeping off and on again around it, which leaves the cache folder as it
        // was.
        const Expected e = loadKeepingNothing(name);
        double spacing = 0;
        {
            // The braces end the first run before the next begins. Only its particle spacing is
            // carried out, to be compared with the spacing the second load reports.
            LoadedRun first;
            loadRun(first, name);
            EXPECT_EQ(first.notice, "Its index is kept for the next load.");
            // No streaming cache here means that the first load holds its frames in memory,
            // although it also writes an index.
            EXPECT_EQ(first.loaded.system.frameStore()->streaming(), nullptr);
            spacing = first.loaded.system.particleSpacing();
        }
        // The maxima outlive a load. Without this reset the second load could pass with the values
        // left by the first instead of those it restores from the index.
        resetDataMaxima();
        BudgetOf budget(n, 4);
        LoadedRun second;
        loadRun(second, name);
        ASSERT_EQ(second.loaded.failure, "");
        EXPECT_EQ(second.notice, "Opened from its kept index: frames are read from the file as they are shown.");
        Loaded& l = second.loaded;
        FrameCache* cache = l.system.frameStore()->streaming();
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(l.system.buildDataReport(), e.report);
        EXPECT_EQ(l.system.particleSpacing(), spacing);
        ASSERT_EQ(l.system.frameCount(), frames);
        for (int f = 0; f < frames; ++f)
            EXPECT_EQ(l.system.frameTime(f), e.times[static_cast<std::size_t>(f)]);
        // With 17 frames this visits 0, 16, 3, 2, 1, 8 and 15: both ends, a walk backwards and far
        // jumps, so that frames are not merely fetched in file order.
        for (int f : {0, frames - 1, 3, 2, 1, frames / 2, frames - 2})
            expectFrame(l, e, f);
        EXPECT_EQ(cache->failure(), "");
    }
    // Kept privately, under a name of its own, with nothing left half-written.
    struct stat st {};
    // stat gives the folder's own mode bits. The mask 0777 drops the file type, and 0700 leaves
    // access to the owner alone.
    ASSERT_EQ(::stat(KeptIndex::folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(KeptIndex::folder()))
        files.push_back(entry.path().filename().string());
    // One index for q.dat and one for e.dat. A third entry would be a leftover of writing, and a
    // name of another length would be one too.
    EXPECT_EQ(files.size(), 2u);
    for (const std::string& f : files)
        EXPECT_EQ(f.size(), 20u) << f;
}

// The index a load of a small run kept, and the run's file.
struct Sound {
    std::string run;
    std::string bytes;
};

// Writes the run under the fixed name run.dat, loads it once so that its index is kept, and reads
// that index back. A second call in the same test overwrites the run, so a Sound from an earlier
// call no longer describes what is on disk.
Sound keptIndexOf(const TempDir& dir, int frames, int n)
{
    Sound s;
    s.run = dir.write("run.dat", variedRun(frames, n, true));
    LoadedRun first;
    loadRun(first, s.run);
    s.bytes = readFile(indexOf(s.run));
    return s;
}

TEST_F(KeptIndexTest, DamagedIndexesAreRefusedWithoutAHugeAllocation)
{
    const Sound sound = keptIndexOf(dir, 5, 12);
    ASSERT_FALSE(sound.bytes.empty());
    using Damage = std::function<void(std::string&)>;
    // One way to spoil a copy of the sound bytes, and the exact reason decode must give for
    // refusing it.
    struct Case {
        const char* what;
        Damage damage;
        const char* why;
    };
    const std::uint64_t fileSize = fs::file_size(sound.run);
    // Most damages refit the checksum, so that the bad value itself is met and not just a
    // mismatch. RUN holds the particle count at 0 and the frame count at 4. SPAN holds 16 bytes a
    // frame, start then end, so 4 * 16 + 8 is the end of the fifth frame and 16 the start of the
    // second. The endless section length is set without refitting, because patchSection would take
    // that length as the range to sum over.
    const Case cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, "not an index file"},
        {"cut in its header", [](std::string& b) { b.resize(20); }, "cut short"},
        {"cut before its end", [](std::string& b) { b.resize(b.size() - 16); }, "cut short"},
        {"its last byte missing", [](std::string& b) { b.pop_back(); }, "cut short"},
        {"bytes after its end", [](std::string& b) { b += 'x'; }, "bytes after its end"},
        {"another magic", [](std::string& b) { b[0] = 'X'; }, "not an index file"},
        {"another version",
         [](std::string& b) {
             // The version lies at byte 8, after the magic. The header's checksum is made to fit
             // again, so the version is all that is wrong with it.
             setNumber(b, 8, 2, 4);
             fixChecksum(b, 0, headerEnd(b));
         },
         "version 2 (this program reads 1)"},
        {"a header that does not match its checksum", [](std::string& b) { b[20] ^= 1; },
         "its header does not match its checksum"},
        {"a span that does not match its checksum", [](std::string& b) { b[sectionAt(b, "SPAN") + 20] ^= 1; },
         "section \"SPAN\" does not match its checksum"},
        {"a span beyond the file", [&](std::string& b) { patchSection(b, "SPAN", 4 * 16 + 8, fileSize + 1, 8); },
         "its frame spans are unsound"},
        {"spans out of order", [](std::string& b) { patchSection(b, "SPAN", 16, 0, 8); },
         "its frame spans are unsound"},
        {"more particles than an int", [](std::string& b) { patchSection(b, "RUN ", 0, 0xffffffffu, 4); },
         "its run section is unsound"},
        {"more particles than its frames have lines", [](std::string& b) { patchSection(b, "RUN ", 0, INT_MAX, 4); },
         "its frame spans are unsound"},
        {"more frames than its spans", [](std::string& b) { patchSection(b, "RUN ", 4, 0xffffffffu, 4); },
         "its run section is unsound"},
        {"more frames than its times", [](std::string& b) { patchSection(b, "RUN ", 4, 4, 4); },
         "its frame spans are unsound"},
        {"a frame time that is no number",
         [](std::string& b) { patchSection(b, "TIME", 8, std::bit_cast<std::uint64_t>(std::nan("")), 8); },
         "its frame times are unsound"},
        {"a maximum that is no number",
         [](std::string& b) { patchSection(b, "MAXI", 4, std::bit_cast<std::uint32_t>(INFINITY), 4); },
         "its maxima section is unsound"},
        {"a section longer than the file", [](std::string& b) { setNumber(b, sectionAt(b, "SPAN") + 4, ~0ull, 8); },
         "cut short"},
        {"a section missing",
         [](std::string& b) {
             // The position is found before the tag is changed, since sectionAt could not find
             // TIME afterwards and would run on past the end. The checksum covers the tag as well,
             // so it is refitted; the section then counts as an unknown one and TIME is missed.
             const std::size_t at = sectionAt(b, "TIME");
             b[at + 3] = 'X';
             fixChecksum(b, at, at + 12 + number(b, at + 4, 8));
         },
         "a section is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy, so that no damage adds to another.
        std::string bytes = sound.bytes;
        c.damage(bytes);
        KeptRun run;
        std::string why;
        EXPECT_FALSE(KeptIndex::decode(bytes, run, why));
        EXPECT_EQ(why, c.why);
    }
    // A section this program does not know is passed over.
    std::string added = sound.bytes;
    // The smallest section there can be, 16 bytes: a tag of 4, a payload length of 8 that says
    // zero, and 4 bytes of room for the checksum.
    const std::string section = std::string("NEW ") + std::string(8, '\0') + std::string(4, '\0');
    // Put before the end section, because bytes after the end are refused.
    added.insert(sectionAt(added, "END "), section);
    const std::size_t at = sectionAt(added, "NEW ");
    // With no payload the checksum covers only the tag and the length, 12 bytes, and is written
    // right behind them.
    fixChecksum(added, at, at + 12);
    KeptRun run;
    std::string why;
    EXPECT_TRUE(KeptIndex::decode(added, run, why)) << why;
    EXPECT_EQ(run.index->frames(), 5);
}

// read compares the header with the path and the identity it is handed, so the test can pass a
// changed identity without touching the run.
TEST_F(KeptIndexTest, AnIndexOfAnotherFileOrAnEarlierVersionIsNotUsed)
{
    const Sound sound = keptIndexOf(dir, 4, 10);
    // The index is named after the absolute path and also holds it, so the same form must be used
    // here for the two to match.
    const std::string absolute = fs::absolute(sound.run).string();
    FileIdentity now;
    ASSERT_TRUE(fileIdentity(absolute, now));
    KeptRun run;
    std::string why;
    EXPECT_EQ(KeptIndex::read(absolute, now, run, why), KeptIndex::Found::Usable) << why;
    FileIdentity grown = now;
    // One byte more is enough: the time still agrees, and the size alone makes it another file.
    grown.size += 1;
    EXPECT_EQ(KeptIndex::read(absolute, grown, run, why), KeptIndex::Found::OtherFile);
    EXPECT_EQ(why, "the file's size or time changed since");
    // Two names of one hash: the header tells them apart.
    const std::string other = dir.file("other.dat");
    // Puts the sound index where the index of other.dat would lie, as two paths with the same hash
    // would. The identity passed next still fits, so only the name in the header can give it away.
    writeFile(indexOf(other), sound.bytes);
    EXPECT_EQ(KeptIndex::read(other, now, run, why), KeptIndex::Found::OtherFile);
    EXPECT_EQ(why, "it is of \"" + absolute + "\"");
}

// A damaged or stale index is passed over, said, and made anew; the next
// load opens from the new one.
TEST_F(KeptIndexTest, ADamagedOrStaleIndexIsRebuiltAndSaid)
{
    // What is done to the files on disk after a sound index was kept, and how the notice of the
    // next load must begin.
    struct Case {
        const char* what;
        std::function<void(const Sound&)> spoil;
        const char* notice;
    };
    // Forty bytes hold the header's 32 fixed bytes and 8 of the name, so its checksum is gone
    // whatever the folder is called. The other case leaves the run's bytes alone and moves only
    // its time, which is enough to make the index stale.
    const Case cases[] = {
        {"cut short", [](const Sound& s) { writeFile(indexOf(s.run), s.bytes.substr(0, 40)); },
         "Its kept index was damaged (cut short)"},
        {"the run rewritten",
         [](const Sound& s) { fs::last_write_time(s.run, fs::last_write_time(s.run) + std::chrono::seconds(5)); },
         "Its kept index was out of date (the file's size or time changed since)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, since the case before has changed the run's time or its index.
        const Sound sound = keptIndexOf(dir, 6, 10);
        c.spoil(sound);
        LoadedRun rebuilt;
        loadRun(rebuilt, sound.run);
        EXPECT_EQ(rebuilt.loaded.failure, "");
        EXPECT_EQ(rebuilt.loaded.system.frameCount(), 6);
        EXPECT_EQ(rebuilt.notice,
                  std::string(c.notice) +
                      ": the file was read again and its index rebuilt.  Its index is kept for the "
                      "next load.");
        // The notice only claims that an index was rebuilt. This load proves it by opening from
        // it.
        LoadedRun next;
        loadRun(next, sound.run);
        // rfind from position 0 can match only at the start, so this asks whether the notice
        // begins with these words.
        EXPECT_EQ(next.notice.rfind("Opened from its kept index", 0), 0u) << next.notice;
    }
}

// An index that is sound in itself but lies about the file (its checksums
// made to match) is found out by reading its first and last frames before
// anything is made for its particles; a frame found out later removes it.
TEST_F(KeptIndexTest, AnIndexThatLiesAboutTheFileIsRebuilt)
{
    // A change to the index that keeps it well formed, and the reason given once the frames are
    // read. Frames are numbered from 1 in that reason.
    struct Case {
        const char* what;
        std::function<void(std::string&)> lie;
        const char* why;
    };
    const Case cases[] = {
        {"a particle more", [](std::string& b) { patchSection(b, "RUN ", 0, 11, 4); },
         "frame 1 does not read as it says"},
        {"the last frame's end moved back",
         [](std::string& b) {
             // The sixth frame's span, counted from the start of the file: past the 12 bytes of
             // tag and length and five spans of 16. Its end is moved halfway to its start, so 1000
             // to 2000 would become 1000 to 1500. The spans stay in order and inside the run, and
             // only reading the frame shows the lie.
             const std::size_t last = sectionAt(b, "SPAN") + 12 + 5 * 16;
             patchSection(b, "SPAN", 5 * 16 + 8, (number(b, last, 8) + number(b, last + 8, 8)) / 2, 8);
         },
         "frame 6 does not read as it says"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Sound sound = keptIndexOf(dir, 6, 10);
        std::string bytes = sound.bytes;
        c.lie(bytes);
        writeFile(indexOf(sound.run), bytes);
        LoadedRun rebuilt;
        loadRun(rebuilt, sound.run);
        EXPECT_EQ(rebuilt.loaded.failure, "");
        // Ten is the count in the run itself, not the 11 that the first lie put into the index.
        EXPECT_EQ(rebuilt.loaded.system.particleCount(), 10);
        EXPECT_EQ(rebuilt.loaded.system.frameCount(), 6);
        EXPECT_EQ(rebuilt.notice,
                  "Its kept index was damaged (" + std::string(c.why) +
                      "): the file was read again and its index rebuilt.  Its index is kept for the next load.");
        // The run was not touched, so the rebuilt index must equal the first one byte for byte.
        EXPECT_EQ(readFile(indexOf(sound.run)), sound.bytes);
    }
}

// Only an index that no one else could have written is read: one that
// others may write, that is no regular file, or that lies in a folder others
// may write in is passed over and said; the folder is made private.
TEST_F(KeptIndexTest, AnIndexOthersCouldHaveWrittenIsPassedOver)
{
    const std::string folder = KeptIndex::folder();
    // Begins with a space, and the text before it ends with one, which gives the two spaces the
    // notices have between sentences.
    const std::string kept = " Its index is kept for the next load.";
    struct Case {
        const char* what;
        std::function<void(const Sound&)> plant;
        std::string notice;
    };
    // Except for the pipe and the endless device, the planted index still has sound bytes, so the
    // refusal must come from who could have written it and not from its contents. In the last case
    // the folder itself is at fault, so no new index can be kept either and the notice says both.
    const Case cases[] = {
        {"writable by others", [](const Sound& s) { fs::permissions(indexOf(s.run), fs::perms(0666)); },
         "(it belongs to another user or others may write it): the file was read again. " + kept},
        {"a named pipe",
         [](const Sound& s) {
             fs::remove(indexOf(s.run));
             // Nothing ever writes to this pipe, so a plain blocking open for reading would hang
             // the test. A failed assertion here leaves only the lambda, not the test.
             ASSERT_EQ(mkfifo(indexOf(s.run).c_str(), 0600), 0);
         },
         "(it is not a regular file): the file was read again. " + kept},
        {"a link to the sound index",
         [&](const Sound& s) {
             fs::rename(indexOf(s.run), dir.file("elsewhere.idx"));
             fs::create_symlink(dir.file("elsewhere.idx"), indexOf(s.run));
         },
         "(it is a link): the file was read again. " + kept},
        {"a link to an endless device",
         [](const Sound& s) {
             // This device never ends, so a reader that followed the link and read to the end
             // would not come back.
             fs::remove(indexOf(s.run));
             fs::create_symlink("/dev/zero", indexOf(s.run));
         },
         "(it is a link): the file was read again. " + kept},
        {"in a folder others may write in", [&](const Sound&) { fs::permissions(folder, fs::perms(0777)); },
         "(its folder belongs to another user or others may write in it): the file was read again.  Its index "
         "could not be kept: \"" +
             folder + "\" belongs to another user or others may write in it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the links, pipes and open permissions of the case before. The next load then has
        // to make the folder itself, and the check below sees the mode it chose.
        fs::remove_all(folder);
        const Sound sound = keptIndexOf(dir, 6, 10);
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms(0700));
        c.plant(sound);
        LoadedRun passedOver;
        loadRun(passedOver, sound.run);
        EXPECT_EQ(passedOver.loaded.failure, "");
        EXPECT_EQ(passedOver.loaded.system.frameCount(), 6);
        EXPECT_EQ(passedOver.notice, "Its kept index was passed over " + c.notice);
    }
}

// Only a whole parse is kept: a load cancelled or cut short keeps nothing,
// and frames added to a run never use or make an index.
TEST_F(KeptIndexTest, OnlyAWholeFreshParseIsKept)
{
    const std::string whole = variedRun(30, 10, true);
    // The last frame ends after its header and two particle lines.
    std::size_t end = whole.rfind("* ");
    // Each turn moves past one line break, so three turns pass the last frame's header and two of
    // its ten particle lines.
    for (int line = 0; line < 3; ++line)
        end = whole.find('\n', end) + 1;
    const std::string cut = dir.write("cut.dat", whole.substr(0, end));
    LoadedRun cutRun;
    loadRun(cutRun, cut);
    // A run cut inside a frame counts as a failed load, even though the 29 frames before it are
    // whole.
    EXPECT_NE(cutRun.loaded.failure, "");
    EXPECT_FALSE(fs::exists(indexOf(cut)));

    const std::string name = dir.write("run.dat", whole);
    expectCancelledLoadKeepsNoIndex(name, 30);

    const std::string more = dir.write("more.dat", whole);
    Loaded appended;
    // The first load is a fresh one and may keep an index for run.dat. The second, with false,
    // adds its 30 frames to that run, so the check below asks only about more.dat.
    ASSERT_TRUE(runLoad(appended, name)) << appended.failure;
    ASSERT_TRUE(runLoad(appended, more, false)) << appended.failure;
    EXPECT_EQ(appended.system.frameCount(), 60);
    EXPECT_FALSE(fs::exists(indexOf(more)));
}

// Compares the points in order and in full, windows included. The sizes are compared first, so
// that p is valid in both lists.
bool samePoints(const FrameIndex& a, const FrameIndex& b)
{
    if (a.accessPoints.size() != b.accessPoints.size())
        return false;
    for (std::size_t p = 0; p < a.accessPoints.size(); ++p) {
        const AccessPoint &x = a.accessPoints[p], &y = b.accessPoints[p];
        if (x.out != y.out || x.in != y.in || x.bits != y.bits || x.check != y.check || x.window != y.window)
            return false;
    }
    return true;
}

// A gzip run keeps its access points with its index (recorded by zlib even
// though the run fits), so that the next load streams it from them.
TEST_F(KeptIndexTest, AGzipRunKeepsItsAccessPoints)
{
    const int n = 400, frames = 30;
    const std::string name = dir.write("run.dat.gz", gzipBytes(variedRun(frames, n, true), 6));
    const Expected e = loadKeepingNothing(name);
    LoadedRun first;
    // closePoints shapes only this load. The second load below is not given it and has to work
    // from the points stored in the index.
    loadRun(first, name, closePoints);
    ASSERT_EQ(first.loaded.failure, "");
    EXPECT_EQ(first.notice, "Its index is kept for the next load.");
    ASSERT_NE(first.loaded.index, nullptr);
    EXPECT_GT(first.loaded.index->accessPoints.size(), 4u);
    const std::string bytes = readFile(indexOf(name));
    KeptRun kept;
    std::string why;
    ASSERT_TRUE(KeptIndex::decode(bytes, kept, why)) << why;
    EXPECT_TRUE(kept.gzip);
    EXPECT_TRUE(samePoints(*kept.index, *first.loaded.index));

    // A far frame is inflated from a point, not from the start.
    GzipRandomAccess text(kept.index);
    // Spans count in the inflated text, not in the gzip file, so this is what read is asked for.
    const FrameSpan last = kept.index->spans[frames - 1];
    std::string frame(last.end - last.start, '\0');
    ASSERT_TRUE(text.read(0, last.start, frame.data(), frame.size(), why)) << why;
    // A start above zero shows that inflating began at a kept point. The next check bounds the
    // work: under a quarter of the text was inflated to reach the very last frame.
    EXPECT_GT(text.lastStart(), 0);
    EXPECT_LT(text.inflated(), kept.textLength / 4);

    resetDataMaxima();
    BudgetOf budget(n, 4);
    LoadedRun second;
    loadRun(second, name);
    ASSERT_EQ(second.loaded.failure, "");
    EXPECT_EQ(second.notice, "Opened from its kept index: frames are read from the file as they are shown.");
    Loaded& l = second.loaded;
    ASSERT_NE(l.system.frameStore()->streaming(), nullptr);
    EXPECT_EQ(l.system.buildDataReport(), e.report);
    // Starts at the far end and jumps back to the first frame, then steps backwards from 17 to 16,
    // so that reads do not simply follow the text.
    for (int f : {frames - 1, 0, 17, 16, 3, frames / 2})
        expectFrame(l, e, f);

    // Points that cannot be are refused like any damage.
    const std::uint64_t fileSize = fs::file_size(name);
    struct Case {
        const char* what;
        std::size_t offset;  // in the section's payload
        std::uint64_t value;
        int bytes;
    };
    // The payload starts with the text length at 0 and the number of points at 8. The first point
    // follows at 12 with its place in the text, then its place in the file at 20, its bits at 28
    // and its window length at 33. Deflate cannot expand data 2000 times, a point has at most 7
    // bits left over in a byte, and a window holds at most 32768 bytes, so none of these values
    // can be true.
    const Case cases[] = {
        {"more text than the file inflates to", 0, fileSize * 2000, 8},
        {"more points than it holds", 8, 0xffffffffu, 4},
        {"a point beyond the text", 12, ~0ull >> 1, 8},
        {"a point beyond the file", 20, fileSize + 1, 8},
        {"more bits than a byte", 28, 8, 1},
        {"a window longer than deflate's", 33, 40000, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = bytes;
        patchSection(damaged, "GZAP", c.offset, c.value, c.bytes);
        KeptRun run;
        EXPECT_FALSE(KeptIndex::decode(damaged, run, why));
        EXPECT_EQ(why, "its access points are unsound");
    }
}

// Uses no fixture, because the test itself sets the two variables the folder is derived from. A
// relative XDG_CACHE_HOME is ignored, as if it were not set.
TEST(KeptIndexFolder, XdgCacheHomeWhenAbsoluteElseHome)
{
    struct Case {
        // Null stands for a variable that is not set at all.
        const char* xdg;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/c", "/h", "/c/granulux"},
        {"relative", "/h", "/h/.cache/granulux"},
        {nullptr, "/h", "/h/.cache/granulux"},
        {"", nullptr, ""},
    };
    const char* oldXdg = std::getenv("XDG_CACHE_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied at once, because the text getenv points to may change with the next setenv. The old
    // pointers are used afterwards only to tell whether a variable was set.
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    for (const Case& c : cases) {
        c.xdg ? setenv("XDG_CACHE_HOME", c.xdg, 1) : unsetenv("XDG_CACHE_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        // A check that does not end the test, so that the variables are put back below even after
        // a mismatch.
        EXPECT_EQ(KeptIndex::folder(), c.folder) << (c.xdg ? c.xdg : "(none)");
    }
    oldXdg ? setenv("XDG_CACHE_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
    oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
