// The faster ways through a load give the very frames, failures and messages
// of the reader as it was: ISA-L against zlib alone for gzip input, and the
// parallel parse against frames parsed one after another.

#include "GzipBytes.h"
#include "TestFiles.h"
#include "data/DataMaxima.h"

#include <bit>
#include <cstdlib>
#include <random>
#include <sys/stat.h>
#include <vector>

namespace {

// Everything a load leaves behind, bit for bit.
struct Snapshot {
    int particles = 0;
    int frames = 0;
    std::string failure;
    // Floats are kept as bit patterns, so that a NaN equals the same NaN and 0 differs from -0,
    // neither of which holds when floats are compared as numbers.
    std::vector<std::uint32_t> bits;
    std::vector<double> times;

    // Compares member by member, and the vectors by length first, so runs of different size are
    // unequal without their values being lined up.
    bool operator==(const Snapshot&) const = default;
};

void addBits(std::vector<std::uint32_t>& bits, float v)
{
    bits.push_back(std::bit_cast<std::uint32_t>(v));
}

// Flattens a load into plain values. The maxima are read from globals that belong to the latest
// load, so a snapshot has to be taken before another one starts.
Snapshot snapshot(const Loaded& l)
{
    Snapshot s;
    s.particles = l.system.particleCount();
    s.frames = l.system.frameCount();
    s.failure = l.failure;
    addBits(s.bits, dataMaxPosition.load());
    addBits(s.bits, dataMaxVelocity.load());
    addBits(s.bits, dataMaxRotVelocity.load());
    s.bits.push_back(static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(l.system.particleSpacing())));
    // The walk goes by frame, then particle, then field, in the same order for both loads, so
    // equal vectors mean equal values in equal places.
    for (int f = 0; f < s.frames; ++f) {
        s.times.push_back(l.system.frameTime(f));
        for (int i = 0; i < s.particles; ++i) {
            const ParticleRecord& r = l.system.record(i);
            s.bits.push_back(static_cast<std::uint32_t>(r.frames()));
            // Whether a particle is present in a frame is recorded beside its values, so that a
            // lost flag shows even where the stored numbers agree.
            s.bits.push_back(l.system.present(i, f) ? 1u : 0u);
            Orientation o = r.orientation(f);
            for (float v : {o.angle, o.x, o.y, o.z})
                addBits(s.bits, v);
            for (int kind : {kPosition, kVelocity, kAngularVelocity, kNormal}) {
                Vec3 v = r.vector(f, kind);
                for (float c : {v.x, v.y, v.z})
                    addBits(s.bits, c);
            }
        }
    }
    return s;
}

using Configure = std::function<void(ParticleDataReader&)>;

// Runs one fresh load and returns only its snapshot. The run itself ends with this function, so
// that two calls in a row never hold two runs at once. The names of the inflaters are handed out
// only if asked for.
Snapshot load(const std::string& name, const Configure& configure, std::string* inflaters = nullptr)
{
    Loaded l;
    runLoad(l, name, true, {}, configure);
    if (inflaters)
        *inflaters = l.inflaters;
    return snapshot(l);
}

void zlibOnly(ParticleDataReader& r)
{
    // Readers of plain text have no inflater to choose, and the cast gives null for them. The same
    // configuration can therefore be used for every kind of file.
    if (auto* gz = dynamic_cast<GzParticleDataReader*>(&r))
        gz->setInflater(GzParticleDataReader::Inflater::Zlib);
}

// The reader as it was before both: zlib alone, frames one after another.
void asBefore(ParticleDataReader& r)
{
    zlibOnly(r);
    r.setParallelParse(false);
}

// The parallel parse with blocks small enough to put many edges in a file.
void smallBlocks(ParticleDataReader& r)
{
    // Far smaller than a frame of a few hundred particles, so that even a small test file is cut
    // many times within frames and lines.
    r.setParseBlockSize(4096);
}

// Numbers of every shape: signs, exponents, long fractions, 13 columns.
std::string variedRun(int frames, int particles, unsigned seed)
{
    // Seeded by the caller, so that a test's runs differ from each other while each keeps its
    // numbers from one execution to the next.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::string text = "# varied\n";
    char buf[64];
    for (int f = 0; f < frames; ++f) {
        text += "* " + std::to_string(f * 0.25) + "\n";
        for (int i = 0; i < particles; ++i) {
            for (int c = 0; c < 13; ++c) {
                double v = u(random);
                // The format goes by column: 0, 4, 8 and 12 get nine digits, 1, 5 and 9 an
                // exponent, 2, 6 and 10 a fixed fraction, and 3, 7 and 11 all 17 digits that a
                // double can need.
                const char* format = c % 4 == 0 ? "%.9g" : (c % 4 == 1 ? "%.3e" : (c % 4 == 2 ? "%.6f" : "%.17g"));
                // The first three columns range over -40 to 40 and the others over -1 to 1.
                std::snprintf(buf, sizeof buf, format, c < 3 ? v * 40 : v);
                text += buf;
                text += c < 12 ? ' ' : '\n';
            }
        }
    }
    return text;
}

class LoadingPaths : public testing::Test {
protected:
    // Loads the file through zlib alone and through the default way; the two
    // must agree bit for bit. Returns what the default way went through.
    std::string expectSameAsZlib(const std::string& name)
    {
        SCOPED_TRACE(name);
        std::string inflaters;
        // The zlib load is finished and reduced to its snapshot before the default load starts.
        Snapshot before = load(name, zlibOnly);
        Snapshot now = load(name, {}, &inflaters);
        // Failure, frames and particles are compared on their own first, because the whole
        // comparison below can only say that something differs.
        EXPECT_EQ(now.failure, before.failure);
        EXPECT_EQ(now.frames, before.frames);
        EXPECT_EQ(now.particles, before.particles);
        EXPECT_TRUE(now == before);
        return inflaters;
    }

    // Loads the file as the reader was, and through the parallel parse
    // (configured further by `configure`); they must agree bit for bit.
    void expectSameAsBefore(const std::string& name, const Configure& configure = {})
    {
        SCOPED_TRACE(name);
        Snapshot before = load(name, asBefore);
        Snapshot now = load(name, configure);
        EXPECT_EQ(now.failure, before.failure);
        EXPECT_EQ(now.frames, before.frames);
        EXPECT_EQ(now.particles, before.particles);
        EXPECT_TRUE(now == before);
    }

    TempDir dir;
};

// Lines of every kind the line reader knows, a few particles per frame, so
// that small blocks cut them in every way: CRLF, blank lines, lines that
// start with CR or NUL (skipped), a line of exactly the limit, headers with
// CRLF, signs and exponents.
std::string everyKindOfLine(int frames, int particles, std::size_t shift)
{
    // Each extra letter in this first line moves all that follows by one byte against the block
    // edges.
    std::string text = "# " + std::string(shift, 'p') + "\n";
    // The shift is the seed too, so files with different shifts also hold different numbers.
    std::mt19937 random(static_cast<unsigned>(shift));
    char buf[64];
    // Counts particles through the whole file and not per frame, so the special lines fall at
    // different places in each frame.
    int k = 0;
    for (int f = 0; f < frames; ++f) {
        text += "* " + std::to_string(f) + (f % 2 ? "\r\n" : "\n");
        for (int i = 0; i < particles; ++i, ++k) {
            std::string row;
            for (int c = 0; c < 13; ++c) {
                // The remainder is made an int before 10000 is taken off, since an unsigned number
                // would wrap. The values lie between about -10.03 and 10.03.
                std::snprintf(buf, sizeof buf, c % 3 ? "%.7g " : "%.4e ",
                              static_cast<double>(static_cast<int>(random() % 20001) - 10000) / 997.0);
                row += buf;
            }
            // Pads particles 3, 20, 37 and so on with spaces up to the limit, not counting the
            // line break. Particle 3 then ends in CRLF and particle 20 in a bare line feed, so the
            // limit is met with both endings.
            if (k % 17 == 3)
                row.resize(ParticleDataReader::kLineLimit, ' ');
            text += row + (k % 3 == 0 ? "\r\n" : "\n");
            if (k % 5 == 1)
                text += "\n\n";
            if (k % 7 == 2)
                text += "\r\n";
            // The length is given because the text starts with a NUL, at which a plain C string
            // would end: one NUL, one space, seven letters and a line feed make 10.
            if (k % 11 == 4)
                text += std::string("\0 skipped\n", 10);
        }
    }
    return text;
}

TEST_F(LoadingPaths, GzipThroughIsalGivesTheFramesOfZlib)
{
    std::string text = variedRun(6, 5000, 1);
    // Keeps the test honest about its size: a shorter text might fit into one block and never
    // cross from one to the next.
    ASSERT_GT(text.size(), std::size_t(3) << 20);  // several inflate blocks
    for (int level : {1, 6, 9}) {
        SCOPED_TRACE(level);
        std::string name = dir.write("level" + std::to_string(level) + ".dat.gz", gzipBytes(text, level));
        // Only ISA-L may be named. Equal frames alone would also come from a load that had fallen
        // back to zlib.
        EXPECT_EQ(expectSameAsZlib(name), "isa-l");
        Loaded l;
        // Two loads that fail alike would also agree, so the run is loaded once more to see that
        // it succeeds with all its frames.
        ASSERT_TRUE(runLoad(l, name)) << l.failure;
        EXPECT_EQ(l.system.frameCount(), 6);
    }
}

TEST_F(LoadingPaths, GzipFromTheGzipProgramWithItsFileName)
{
    // After three whole frames comes a header with CRLF and then 26,000 empty lines. However the
    // reader takes them, both inflaters must lead to the same result.
    std::string plain = dir.write("named.dat", variedRun(3, 2000, 2) + "* 9\r\n" + std::string(13 * 2000, '\n'));
    for (const char* level : {"-1", "-9"}) {
        std::string gz = dir.file(std::string("named") + level + ".dat.gz");
        // The program with -N stores the file's name in the gzip header, so the deflate data
        // starts later than in a bare header. -c leaves the plain file in place for the second
        // level.
        ASSERT_EQ(std::system(("gzip -N -c " + std::string(level) + " '" + plain + "' > '" + gz + "'").c_str()), 0);
        EXPECT_EQ(expectSameAsZlib(gz), "isa-l");
    }
}

TEST_F(LoadingPaths, ConcatenatedMembersLoadWholeThroughZlib)
{
    std::string text = variedRun(5, 4000, 3);
    // A gzip file may consist of several streams, called members, one after another, and their
    // texts join into one. The cuts are offsets in that text: 1000 and 1010 make a middle member
    // of ten characters, and a cut at the full size leaves the last member empty.
    struct Case {
        const char* name;
        std::vector<std::size_t> cuts;  // where one member ends and the next starts
    } cases[] = {
        {"two members, cut inside a line", {text.size() / 3 + 7}},
        {"a member ends on an inflate block", {std::size_t(1) << 20}},
        {"three members, one tiny", {1000, 1010}},
        {"an empty member", {text.size()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        std::size_t from = 0;
        // Each turn packs the text from the last cut to this one. What remains after the last cut
        // is packed below at another level, so the members differ in more than their text.
        for (std::size_t cut : c.cuts) {
            bytes += gzipBytes(text.substr(from, cut - from), 6);
            from = cut;
        }
        bytes += gzipBytes(text.substr(from), 1);
        std::string name = dir.write("joined.dat.gz", bytes);
        // ISA-L starts on the file and zlib is brought in for it, so both are named, in that
        // order.
        EXPECT_EQ(expectSameAsZlib(name), "isa-l, zlib");
        Loaded l;
        ASSERT_TRUE(runLoad(l, name)) << l.failure;
        EXPECT_EQ(l.system.frameCount(), 5);
    }
}

TEST_F(LoadingPaths, TrailingBytesAfterTheStreamAsZlibReadsThem)
{
    std::string gz = gzipBytes(variedRun(3, 3000, 4), 6);
    // Four kinds of tail: text that cannot start a member, the first byte of the gzip magic alone,
    // a full magic with junk behind it, and zero padding. The lengths are given where a NUL could
    // otherwise end the string.
    for (const std::string& tail : {std::string("garbage after the stream\n"), std::string("\x1f", 1),
                                    std::string("\x1f\x8b\x08\x00junk", 8), std::string(4096, '\0')}) {
        SCOPED_TRACE(tail.size());
        std::string name = dir.write("tail.dat.gz", gz + tail);
        // Only the start of the answer is fixed. Whether zlib is named after ISA-L may depend on
        // the tail.
        EXPECT_EQ(expectSameAsZlib(name).substr(0, 5), "isa-l");
    }
}

// A cut or damaged stream: ISA-L stops, zlib reads it again and says why, and
// the complete frames before the damage stay.
TEST_F(LoadingPaths, TruncatedAndCorruptGzipKeepCompleteFramesAndSayWhy)
{
    std::string gz = gzipBytes(variedRun(8, 3000, 5), 6);
    for (int k = 1; k < 8; ++k) {
        // Cuts after one eighth up to seven eighths of the stream, never at its full length.
        std::size_t cut = gz.size() * static_cast<std::size_t>(k) / 8;
        SCOPED_TRACE("cut at " + std::to_string(cut));
        std::string name = dir.write("cut.dat.gz", gz.substr(0, cut));
        EXPECT_EQ(expectSameAsZlib(name), "isa-l, zlib");
        Loaded l;
        EXPECT_FALSE(runLoad(l, name));
        EXPECT_NE(l.failure.find("unexpected end of file"), std::string::npos) << l.failure;
        // From three eighths on, at least one of the eight frames must have come through. For the
        // two shorter cuts nothing is asked, as any count is at least -1.
        EXPECT_GE(l.system.frameCount(), k >= 3 ? 1 : -1);
    }
    // A gzip stream ends with four bytes of check value and four of length, so size - 6 falls in
    // the first and size - 2 in the second. The middle of the stream lies in the deflate data.
    struct Damage {
        const char* name;
        std::size_t at;
        const char* says;
    } damages[] = {
        {"deflate data", gz.size() / 2, ""},
        {"the check value", gz.size() - 6, "incorrect data check"},
        {"the length", gz.size() - 2, "incorrect length check"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::string bad = gz;
        // XOR with 0x55 flips four bits, so the byte is sure to change whatever it was.
        bad[d.at] = static_cast<char>(bad[d.at] ^ 0x55);
        std::string name = dir.write("bad.dat.gz", bad);
        expectSameAsZlib(name);
        Loaded l;
        EXPECT_FALSE(runLoad(l, name));
        EXPECT_NE(l.failure.find(d.says), std::string::npos) << l.failure;
        EXPECT_EQ(l.inflaters, "isa-l, zlib");
    }
}

TEST_F(LoadingPaths, BinaryGarbageAndPlainTextNamedGz)
{
    // Begins like a gzip header with the deflate method, so that the random bytes are taken for a
    // stream and not for plain text.
    std::string garbage = std::string("\x1f\x8b\x08\x00", 4);
    std::mt19937 random(6);
    for (int i = 0; i < 100000; ++i)
        garbage += static_cast<char>(random());
    expectSameAsZlib(dir.write("garbage.dat.gz", garbage));
    EXPECT_EQ(expectSameAsZlib(dir.write("plain.dat.gz", variedRun(2, 100, 7))), "");
}

TEST_F(LoadingPaths, CancelAtEachStageOfAnIsalLoad)
{
    std::string name = dir.write("run.dat.gz", gzipBytes(runText(5, 5000), 6));
    // Each pair is a phase and the count at which the load is cancelled. The counts must be
    // reported exactly, since the callback below tests for equality.
    for (auto [when, at] : {std::pair{LoadPhase::Counting, 0}, std::pair{LoadPhase::FrameCommitted, 1},
                            std::pair{LoadPhase::FrameCommitted, 3}, std::pair{LoadPhase::Orienting, 2048}}) {
        SCOPED_TRACE(static_cast<int>(when) * 100 + at);
        Loaded l;
        bool ok = runLoad(l, name, true, [when, at](ParticleDataReader& r, LoadPhase phase, int n) {
            if (phase == when && n == at)
                r.requestCancel();
        });
        // A cancelled load is not a failed one: it ends well with what it has.
        EXPECT_TRUE(ok) << l.failure;
        EXPECT_EQ(l.inflaters, "isa-l");
        // Orienting comes after all frames are in, so all 5 stay. A cancel at the first or third
        // committed frame leaves 1 or 3, and one during counting still leaves 1.
        EXPECT_EQ(l.system.frameCount(), when == LoadPhase::Orienting ? 5 : std::max(at, 1));
    }
}

TEST_F(LoadingPaths, ParallelParseGivesTheFramesOfTheSerialOne)
{
    std::string text = variedRun(6, 5000, 8);
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Twelve columns instead of 13, so the other line layout goes through the parallel parse too.
    std::string twelve = "* 0\n";
    for (int f = 0; f < 4; ++f) {
        twelve += "* " + std::to_string(f) + "\n";
        for (int i = 0; i < 3000; ++i)
            twelve += std::to_string(i * 0.001) + " 2 3 " + std::to_string(0.001 * f * i) + " 0.5 -1.25 7 8 9 1 2 3\n";
    }
    expectSameAsBefore(dir.write("varied.dat", text));
    expectSameAsBefore(dir.write("crlf.dat", crlf));
    // The first four characters are a spare header for frame 0 and are dropped here, as the loop
    // has written its own. With both, the file would start with a frame without particles.
    expectSameAsBefore(dir.write("twelve.dat", twelve.substr(4)));
    expectSameAsBefore(dir.write("varied.dat.gz", gzipBytes(text, 1)));
    expectSameAsBefore(dir.write("crlf.dat.gz", gzipBytes(crlf, 9)));
}

// A frame split across blocks at every kind of edge: the file shifted by one
// byte at a time against 4 KiB blocks, every frame spanning several blocks.
TEST_F(LoadingPaths, BlockEdgesFallAtEveryKindOfLine)
{
    // An ordinary row here is about 130 characters, so 160 shifts carry a block edge over a whole
    // row and its line break.
    for (std::size_t shift = 0; shift < 160; ++shift) {
        SCOPED_TRACE(shift);
        std::string text = everyKindOfLine(4, 90, shift);
        expectSameAsBefore(dir.write("edges.dat", text), smallBlocks);
        // Packing and loading every shift would cost time, so only ten of them, 0 to 144, are also
        // tried through gzip.
        if (shift % 16 == 0)
            expectSameAsBefore(dir.write("edges.dat.gz", gzipBytes(text, 6)), smallBlocks);
    }
    // Frames of one line: every block holds many frames.
    for (std::size_t shift = 0; shift < 40; ++shift)
        expectSameAsBefore(dir.write("small.dat", everyKindOfLine(400, 1, shift)), smallBlocks);
}

TEST_F(LoadingPaths, BadInputThroughTheParallelParse)
{
    std::string good = everyKindOfLine(6, 200, 3);
    // Has no line break of its own, so it runs on into whatever follows it in the cases below.
    std::string huge(100000, '7');
    std::mt19937 random(9);
    std::string garbage;
    for (int i = 0; i < 200000; ++i)
        garbage += static_cast<char>(random());
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"last frame cut", good.substr(0, good.size() * 3 / 4)},
        {"cut after a header", runText(3, 500) + "* 3\n"},
        {"frame short by one line", frameText(0, 300, 0) + frameText(1, 299, 1) + frameText(2, 300, 2)},
        {"frame long by one line", frameText(0, 300, 0) + frameText(1, 301, 1) + frameText(2, 300, 2)},
        {"lines of 100,000 characters", frameText(0, 300, 0) + huge + "\n" + frameText(1, 300, 1) + huge},
        // Pieces of over-long lines count as lines: these frames are whole.
        {"whole frames with lines of 100,000 characters",
         frameText(0, 300, 0) + huge + "\n" + frameText(1, 300, 1) + huge + "\n" + frameText(2, 300, 2) + huge +
             "\r\n" + frameText(3, 300, 3) + huge},
        {"binary garbage after a frame", frameText(0, 300, 0) + garbage},
        {"no final line break", good.substr(0, good.size() - 1)},
    };
    // Each text is parsed with the usual blocks, with small ones and again with small ones out of
    // a gzip file. What matters is the same failure and the same frames as the serial parse,
    // whatever they are.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameAsBefore(dir.write("bad.dat", c.text));
        expectSameAsBefore(dir.write("bad.dat", c.text), smallBlocks);
        expectSameAsBefore(dir.write("bad.dat.gz", gzipBytes(c.text, 6)), smallBlocks);
    }
    // A cut gzip stream: zlib's message, the complete frames before the cut.
    std::string gz = gzipBytes(good, 6);
    // The last cut leaves three of the eight closing bytes: the deflate data is complete, but the
    // check value is not.
    for (std::size_t cut : {gz.size() / 3, gz.size() / 2, gz.size() - 5})
        expectSameAsBefore(dir.write("cut.dat.gz", gz.substr(0, cut)), smallBlocks);
}

TEST_F(LoadingPaths, CancelAtEachStageOfAParallelLoad)
{
    // Eight frames of 5000 particles are far larger than the 4096-byte blocks used below, so a
    // cancel comes while frames are spread over many blocks.
    std::string text = runText(8, 5000);
    for (const std::string& name : {dir.write("run.dat", text), dir.write("run.dat.gz", gzipBytes(text, 1))})
        for (auto [when, at] : {std::pair{LoadPhase::Counting, 0}, std::pair{LoadPhase::FrameCommitted, 1},
                                std::pair{LoadPhase::FrameCommitted, 2}, std::pair{LoadPhase::FrameCommitted, 6},
                                std::pair{LoadPhase::Orienting, 2048}}) {
            SCOPED_TRACE(name + " " + std::to_string(static_cast<int>(when) * 100 + at));
            Loaded l;
            bool ok = runLoad(
                l, name, true,
                [when, at](ParticleDataReader& r, LoadPhase phase, int n) {
                    if (phase == when && n == at)
                        r.requestCancel();
                },
                smallBlocks);
            EXPECT_TRUE(ok) << l.failure;
            // Exactly the frames committed before the cancel may stay, so a cancel at the sixth
            // leaves 6 of 8, and one while counting leaves 1.
            EXPECT_EQ(l.system.frameCount(), when == LoadPhase::Orienting ? 8 : std::max(at, 1));
            // The frames kept are whole.
            for (int f = 0; f < l.system.frameCount(); ++f)
                EXPECT_EQ(l.system.record(4999).position(f).y, static_cast<float>(f));
        }
}

// Frames added to a loaded run (our own format's, and a dump's, whose frames
// keep present flags) through the parallel parse.
TEST_F(LoadingPaths, AdditionalLoadsThroughTheParallelParse)
{
    // One frame of two atoms. The run added to it therefore has two particles a frame as well.
    std::string dump = "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n2\nITEM: BOX BOUNDS pp pp pp\n0 1\n0 1\n0 1\n"
                       "ITEM: ATOMS id x y z\n1 0.5 0 0\n2 0 0.5 0\n";
    std::string first = dir.write("first.dat", variedRun(2, 300, 11));
    std::string more = dir.write("more.dat", variedRun(5, 300, 12));
    std::string firstDump = dir.write("first.dump", dump);
    std::string moreTwo = dir.write("more-two.dat", everyKindOfLine(30, 2, 5));
    for (auto [base, added] : {std::pair{first, more}, std::pair{firstDump, moreTwo}}) {
        SCOPED_TRACE(added);
        // One run at a time: the frame store is the process's.
        auto loadBoth = [&](const Configure& configure, std::string& failure) {
            // Lives only inside the lambda, so the first pair of loads is gone before the second
            // pair begins.
            Loaded l;
            EXPECT_TRUE(runLoad(l, base, true, {}, configure)) << l.failure;
            // The result is not checked here. Its failure text is handed out instead, and the two
            // ways must agree on it.
            runLoad(l, added, false, {}, configure);
            failure = l.failure;
            // The bases hold two frames and one, so more than two shows that frames were really
            // added.
            EXPECT_GT(l.system.frameCount(), 2);
            return snapshot(l);
        };
        std::string failedBefore, failedNow;
        Snapshot before = loadBoth(asBefore, failedBefore);
        Snapshot now = loadBoth(smallBlocks, failedNow);
        EXPECT_EQ(failedNow, failedBefore);
        EXPECT_TRUE(now == before);
    }
}

// Only regular files are read: a named pipe with no writer, a device that
// never ends or a folder is refused at once by every reader, never waited on.
TEST_F(LoadingPaths, WhatIsNotARegularFileIsRefused)
{
    const std::string fifo = dir.file("pipe.dat");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string fifoGz = dir.file("pipe.dat.gz");
    ASSERT_EQ(mkfifo(fifoGz.c_str(), 0600), 0);
    const std::string linkToZero = dir.file("zero.dat");
    // The link has an ordinary name and lies in an ordinary folder, so the refusal has to look at
    // what it leads to.
    ASSERT_EQ(symlink("/dev/zero", linkToZero.c_str()), 0);
    struct Case {
        std::string name;
        std::string says;
    } cases[] = {
        {fifo, "it is not a regular file"},        {fifoGz, "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"}, {linkToZero, "it is not a regular file"},
        {dir.file(""), "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l;
        // The reader is made and started here directly, so that the time of the start itself is
        // measured too.
        auto reader = makeDataReader(l.lock, c.name);
        const auto started = std::chrono::steady_clock::now();
        // Only a load that has started has an end to wait for. One refused at once returns false
        // and leaves its reason in failure.
        if (reader->startFreshLoad(l.system, c.name))
            while (!reader->finished)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Far more than a refusal needs, so that a slow machine does not fail the test, yet a load
        // that goes on reading does.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_NE(reader->failure().find(c.says), std::string::npos) << reader->failure();
        EXPECT_EQ(l.system.frameCount(), 0);
    }
}

// A dump, gzip through ISA-L: whole, joined from two members, cut, damaged.
TEST_F(LoadingPaths, GzipDumpsThroughIsalGiveTheFramesOfZlib)
{
    std::mt19937 random(10);
    std::string text;
    char buf[160];
    for (int f = 0; f < 6; ++f) {
        text += "ITEM: TIMESTEP\n" + std::to_string(f * 100) +
            "\nITEM: NUMBER OF ATOMS\n3000\nITEM: BOX BOUNDS pp pp pp\n-1 1\n-1 1\n-1 1\n"
            "ITEM: ATOMS id type x y z vx vy vz radius\n";
        for (int i = 0; i < 3000; ++i) {
            // 7 and 3000 share no factor, so each id from 1 to 3000 comes once in a frame, out of
            // order: frame 0 starts 1, 8, 15 and frame 1 starts 2, 9, 16. The reader has to match
            // atoms by id, not by line.
            std::snprintf(buf, sizeof buf, "%d 1 %.6g %.6g %.6g %.4e %.4e %.4e 0.0%d\n", (i * 7 + f) % 3000 + 1,
                          static_cast<int>(random() % 2000) / 1000.0 - 1,
                          static_cast<int>(random() % 2000) / 1000.0 - 1, static_cast<int>(random() % 2000) / 1000.0,
                          static_cast<double>(random() % 1000), -1.5, 2.5, static_cast<int>(random() % 9) + 1);
            text += buf;
        }
    }
    std::string gz = gzipBytes(text, 6);
    EXPECT_EQ(expectSameAsZlib(dir.write("run.liggghts.gz", gz)), "isa-l");
    // The halves are cut by size alone, so one member may end inside a line, and they are packed
    // at different levels.
    EXPECT_EQ(expectSameAsZlib(dir.write("joined.liggghts.gz",
                                         gzipBytes(text.substr(0, text.size() / 2), 1) +
                                             gzipBytes(text.substr(text.size() / 2), 9))),
              "isa-l, zlib");
    EXPECT_EQ(expectSameAsZlib(dir.write("cut.liggghts.gz", gz.substr(0, gz.size() * 2 / 3))), "isa-l, zlib");
    std::string bad = gz;
    // One byte in the middle of the deflate data is changed. ISA-L and zlib must both have been
    // tried, and the frames and the failure must be those of zlib alone.
    bad[bad.size() / 2] = static_cast<char>(bad[bad.size() / 2] ^ 0x55);
    EXPECT_EQ(expectSameAsZlib(dir.write("bad.liggghts.gz", bad)), "isa-l, zlib");
}

}  // namespace
