// The data file format as both readers see it: plain and gzip, the gzip
// reader with ISA-L and with zlib alone.

#include "GzipBytes.h"
#include "TestFiles.h"
#include "data/DataMaxima.h"

#include <cfloat>
#include <cmath>
#include <sstream>

namespace {

// Plain and gzip text through the parallel parse, and both as they were
// read before it (gzip through zlib alone, frames parsed one by one).
enum class ReadPath { Plain, Gzip, PlainSerial, GzipZlib };

// Each test below runs four times, once per ReadPath. write() picks the kind of file and
// configure() the reader's settings, so a test body states its expectations once and must hold for
// both file kinds.
class DataFile : public testing::TestWithParam<ReadPath> {
protected:
    // Both gzip paths read the same kind of file; they differ in the inflater and in whether
    // frames are parsed in parallel.
    bool gzip() const { return GetParam() == ReadPath::Gzip || GetParam() == ReadPath::GzipZlib; }

    // Writes the text plainly or gzipped, as the parameter says.
    std::string write(const std::string& text, const std::string& stem = "run")
    {
        return gzip() ? dir.writeGz(stem + ".dat.gz", text) : dir.write(stem + ".dat", text);
    }

    // Chooses the reader's ways as the parameter says.
    static void configure(ParticleDataReader& reader)
    {
        // A plain reader gives a null pointer here, so the inflater is set just for gzip readers.
        // The cast must come first, as the base class is what the caller hands over.
        auto* gz = dynamic_cast<GzParticleDataReader*>(&reader);
        if (gz && GetParam() == ReadPath::GzipZlib)
            gz->setInflater(GzParticleDataReader::Inflater::Zlib);
        // Plain and Gzip switch the parallel parse on; PlainSerial and GzipZlib switch it off, so
        // the two ways are compared through the same expectations.
        reader.setParallelParse(GetParam() == ReadPath::Plain || GetParam() == ReadPath::Gzip);
    }

    // Hides the free runLoad inside the fixture, so that a two-argument call in a TEST_P body goes
    // through configure(). The leading :: is needed, since the plain name would find this member
    // again.
    bool runLoad(Loaded& l, const std::string& name) { return ::runLoad(l, name, true, {}, configure); }

    // Loads the text freshly; the failure text (empty on success).
    std::string load(const std::string& text)
    {
        // The returned bool is dropped on purpose: the tests compare the failure text with "",
        // which shows the reason when they fail.
        runLoad(data, write(text));
        return data.failure;
    }

    int particles() { return data.system.particleCount(); }
    int frames() { return data.system.frameCount(); }

    // Members are destroyed in reverse order, so the loaded run goes before the folder object that
    // its file was written through.
    TempDir dir;
    Loaded data;
};

INSTANTIATE_TEST_SUITE_P(Readers, DataFile,
                         testing::Values(ReadPath::Plain, ReadPath::Gzip, ReadPath::PlainSerial, ReadPath::GzipZlib),
                         [](const auto& test) {
                             // googletest takes letters, digits and underscores in these names,
                             // and they must differ from one another. The default branch stands
                             // for GzipZlib and gives the lambda a result on every path.
                             switch (test.param) {
                             case ReadPath::Plain: return "plain";
                             case ReadPath::Gzip: return "gzip";
                             case ReadPath::PlainSerial: return "plain_serial";
                             default: return "gzip_zlib";
                             }
                         });

TEST_P(DataFile, LoadsFramesTimesAndTheBodyOfEveryLine)
{
    ASSERT_EQ(load(runText(3, 4)), "");
    EXPECT_EQ(particles(), 4);
    EXPECT_EQ(frames(), 3);
    EXPECT_DOUBLE_EQ(data.system.frameTime(2), 1.0);
    EXPECT_EQ(data.system.record(3).position(2).x, 3.0f);
    EXPECT_EQ(data.system.record(3).position(2).y, 2.0f);
    EXPECT_EQ(data.system.record(0).radius, 0.005591f);
    EXPECT_EQ(data.system.record(3).index, 3);
    EXPECT_EQ(data.system.record(0).frames(), 3);
}

TEST_P(DataFile, LayoutVariantsThatLoadTheSame)
{
    // One frame at time 0 with two particles of 13 columns: position, quaternion with its scalar
    // first, velocity in columns 8 to 10, angular velocity in columns 11 to 13.
    std::string plain = "* 0\n1 2 3 1 0 0 0 4 5 6 7 8 9\n-1 -2 -3 1 0 0 0 0 0 0 0 0 0\n";
    // The variants change what surrounds the numbers, except the last, which scales the
    // quaternions: 5 0 0 0 and 0.1 0 0 0 both become 1 0 0 0 at unit length, which is no rotation.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"preamble", "written by a simulation\nstep 0\n" + plain},
        {"blank lines", "\n* 0\n\n1 2 3 1 0 0 0 4 5 6 7 8 9\n\n\n-1 -2 -3 1 0 0 0 0 0 0 0 0 0\n\n"},
        {"CRLF", "* 0\r\n1 2 3 1 0 0 0 4 5 6 7 8 9 \r\n-1 -2 -3 1 0 0 0 0 0 0 0 0 0\r\n"},
        {"no final line break", plain.substr(0, plain.size() - 1)},
        {"tabs", "*\t0\n1\t2\t3\t1\t0\t0\t0\t4\t5\t6\t7\t8\t9\n-1 -2 -3 1 0 0 0 0 0 0 0 0 0\n"},
        {"quaternion not unit", "* 0\n1 2 3 5 0 0 0 4 5 6 7 8 9\n-1 -2 -3 0.1 0 0 0 0 0 0 0 0 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh run per variant, so that a frame or particle left from the one before cannot
        // make the counts come out right.
        Loaded l;
        ASSERT_TRUE(runLoad(l, write(c.text, "variant"))) << l.failure;
        // The counts are asserted, not just expected, because the lines below read records 0 and 1
        // of frame 0 and must not run when these are absent.
        ASSERT_EQ(l.system.particleCount(), 2);
        ASSERT_EQ(l.system.frameCount(), 1);
        const ParticleRecord& a = l.system.record(0);
        EXPECT_EQ(a.position(0).z, 3.0f);
        EXPECT_EQ(a.orientation(0).angle, 0.0f);
        // The third component is checked in each group: one column lost or gained before it would
        // shift 6 and 9 to other values.
        EXPECT_EQ(a.vector(0, kVelocity).z, 6.0f);
        EXPECT_EQ(a.vector(0, kAngularVelocity).z, 9.0f);
        EXPECT_EQ(l.system.record(1).position(0).x, -1.0f);
    }
}

TEST_P(DataFile, HeaderTimes)
{
    // A tab, nothing, and a letter follow the three stars. The times 1.5, 0 and 25 also run
    // backwards once, which the reader accepts as written.
    ASSERT_EQ(load("*\t1.5\n0 0 0 1 0 0 0 0 0 0 0 0 0\n*\n0 0 0 1 0 0 0 0 0 0 0 0 0\n*x2.5e1\n"
                   "0 0 0 1 0 0 0 0 0 0 0 0 0\n"),
              "");
    EXPECT_DOUBLE_EQ(data.system.frameTime(0), 1.5);
    EXPECT_DOUBLE_EQ(data.system.frameTime(1), 0.0);  // nothing to parse
    EXPECT_DOUBLE_EQ(data.system.frameTime(2), 25.0);
}

TEST_P(DataFile, TwelveColumnsAreEulerAngles)
{
    // With 12 columns the angles take columns 4 to 6 and velocity starts at column 7, where a
    // 13-column line still has its quaternion. The second particle is turned by pi, in radians,
    // about x.
    ASSERT_EQ(load("* 0\n0 0 0 0 0 0 1 0 0 0 0 0\n0 0 0 3.14159265 0 0 0 0 0 0 0 0\n"), "");
    Orientation none = data.system.record(0).orientation(0);
    EXPECT_EQ(none.angle, 0.0f);
    // No rotation still comes with an axis, here y, so that whoever uses the axis does not meet a
    // zero vector.
    EXPECT_EQ(none.y, 1.0f);
    Orientation half = data.system.record(1).orientation(0);
    // Angles are stored in degrees. The file holds pi rounded to eight decimals, hence a tolerance
    // instead of equality.
    EXPECT_NEAR(half.angle, 180.0f, 1e-3);
    EXPECT_NEAR(half.x, 1.0f, 1e-5);
    EXPECT_EQ(data.system.record(0).vector(0, kVelocity).x, 1.0f);  // column 7
}

TEST_P(DataFile, ZeroQuaternionReadsAsNoRotation)
{
    // This quaternion has length 0, so scaling it to unit length by division would give NaN.
    ASSERT_EQ(load("* 0\n1 2 3 0 0 0 0 0 0 0 0 0 1\n"), "");
    Orientation o = data.system.record(0).orientation(0);
    EXPECT_EQ(o.angle, 0.0f);
    // The angular velocity is 0 0 1 in the file; this check catches a NaN that spreads to it from
    // the orientation.
    EXPECT_FALSE(std::isnan(data.system.record(0).vector(0, kAngularVelocity).z));
}

TEST_P(DataFile, OddNumbersAreStoredAsDocumented)
{
    // Thirteen fields again: the odd ones fall on the position (1e39, -0, nan) and on the velocity
    // (inf, 1.5e), with a plain 2 after them to show that the columns did not slip.
    ASSERT_EQ(load("* 0\n1e39 -0 nan 1 0 0 0 inf 1.5e 2 0 0 0\n"), "");
    const ParticleRecord& r = data.system.record(0);
    // 1e39 is beyond the float range of about 3.4e38 and is held at its end, whereas the written
    // words nan and inf become 0.
    EXPECT_EQ(r.position(0).x, FLT_MAX);
    // The sign bit is asked for because -0 and 0 compare equal.
    EXPECT_TRUE(std::signbit(r.position(0).y));
    EXPECT_EQ(r.position(0).z, 0.0f);
    EXPECT_EQ(r.vector(0, kVelocity).x, 0.0f);
    // The unfinished exponent is dropped with its field: 1.5 is kept and the next field still
    // reads as 2.
    EXPECT_EQ(r.vector(0, kVelocity).y, 1.5f);
    EXPECT_EQ(r.vector(0, kVelocity).z, 2.0f);
    // The maximum takes in the position held at FLT_MAX, which is finite; an infinity stored there
    // would show here.
    EXPECT_TRUE(std::isfinite(dataMaxPosition.load()));
}

// A line longer than the reader takes is an error naming it, wherever it is,
// never several particles; the frames before it are kept.
TEST_P(DataFile, AnOverLongLineIsAnErrorAtItsLine)
{
    // The two readers have their own limits, and the expected messages quote the number, so it
    // must be taken from the reader that the parameter selects.
    const std::size_t limit = gzip() ? GzParticleDataReader::kGzLineLimit : ParticleDataReader::kLineLimit;
    // Digits throughout, so a reader that cut the line into pieces would find a valid number in
    // each and could take them for particles.
    const std::string huge(100000, '7');
    const std::string tooLong = "Line 3 is longer than " + std::to_string(limit) + " characters.";
    struct Case {
        const char* what;
        std::string text;
        std::string failure;
        int frames;
    } cases[] = {
        {"in the first frame", "* 0\n1 2 3 1 0 0 0 0 0 0 0 0 0\n" + huge + "\n", tooLong, 0},
        {"one more than the limit", "* 0\n1 2 3 1 0 0 0 0 0 0 0 0 0\n" + std::string(limit + 1, '0') + "\n", tooLong,
         0},
        {"in a later frame", frameText(0, 3, 0) + frameText(1, 3, 1) + "* 2\n" + huge + "\n1 1 1\n2 2 2\n",
         "Line 10 is longer than " + std::to_string(limit) + " characters.", 2},
        {"a later frame's header", frameText(0, 3, 0) + "* " + huge + "\n1 1 1\n2 2 2\n3 3 3\n",
         "Line 5 is longer than " + std::to_string(limit) + " characters.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded l;
        EXPECT_FALSE(runLoad(l, write(c.text, "long")));
        EXPECT_EQ(l.failure, c.failure);
        EXPECT_EQ(l.system.frameCount(), c.frames);
    }
}

TEST_P(DataFile, LineOfExactlyTheLimitIsOneLine)
{
    std::size_t limit = gzip() ? GzParticleDataReader::kGzLineLimit : ParticleDataReader::kLineLimit;
    std::string line = "1 2 3 1 0 0 0 0 0 0 0 0 0";
    // The numbers take 25 characters and blanks fill the rest, so the line reaches the limit
    // without its line break, which is not counted. One character more is the error tested above.
    line += std::string(limit - line.size(), ' ');
    // The long line stands twice: the second shows that reading resumes exactly at the next line,
    // without an empty or split one between.
    ASSERT_EQ(load("* 0\n" + line + "\n" + line + "\n"), "");
    EXPECT_EQ(particles(), 2);
}

TEST_P(DataFile, BadInputFailsClearlyAndKeepsCompleteFrames)
{
    struct Case {
        const char* name;
        std::string text;
        // A particle count of -1 means that no first frame was completed, so the number of
        // particles was not settled. Once it is, a later fault leaves it as it is.
        int particles, frames;
        const char* failure;  // start of the failure text, or "" for success
    } cases[] = {
        {"empty file", "", -1, 0, "No frame header"},
        {"no header", "1 2 3\n4 5 6\n", -1, 0, "No frame header"},
        {"header only", "# run\n* 0\n", -1, 0, "The first frame of"},
        {"binary garbage", std::string("\x1f\x8b\x00\xff\xfe*\x01\x02", 8) + "\n\xff\xff\n", -1, 0, "No frame header"},
        {"last frame cut", frameText(0, 3, 0) + frameText(1, 3, 1).substr(0, 36), 3, 1, "The file ends inside frame 2"},
        // Frames are split by the first frame's line count; a header not
        // where that puts it is an error at its line, never a slip.
        {"frame short by one line", frameText(0, 3, 0) + frameText(1, 2, 1) + frameText(2, 3, 2), 3, 1,
         "Line 8 starts with \"*\" inside frame 2, which should have 3 particle lines."},
        {"frame long by one line", frameText(0, 3, 0) + frameText(1, 4, 1) + frameText(2, 3, 2), 3, 2,
         "Line 9 is not the header of frame 3 (a line starting with \"*\" after the 3 particle lines of frame 2)."},
        {"blank lines counted", frameText(0, 3, 0) + "\n\n" + frameText(1, 3, 1) + "junk\n", 3, 2,
         "Line 11 is not the header of frame 3"},
        {"headers where a particle belongs", "* 0\n1 2 3\n*\n*\n*\n*\n", 1, 1,
         "Line 4 starts with \"*\" inside frame 2"},
        {"trailing partial header", runText(2, 2) + "* 2\n", 2, 2, "The file ends inside frame 3"},
        {"no numbers", "* 0\nx y z\n", 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l;
        bool ok = runLoad(l, write(c.text, "bad"));
        EXPECT_EQ(ok, std::string(c.failure).empty());
        // With position 0, rfind looks at the start alone, so 0 means the text begins with the
        // expected words. An empty expectation matches any text, so for that case the check on ok
        // decides.
        EXPECT_EQ(l.failure.rfind(c.failure, 0), 0u) << l.failure;
        EXPECT_EQ(l.system.particleCount(), c.particles);
        EXPECT_EQ(l.system.frameCount(), c.frames);
    }
}

TEST(DataFileErrors, MissingFileAndDirectory)
{
    TempDir dir;
    // One name for each reader, since neither file exists and the name has to decide.
    for (const std::string& name : {dir.file("missing.dat"), dir.file("missing.gz")}) {
        Loaded l;
        EXPECT_FALSE(runLoad(l, name));
        EXPECT_NE(l.failure.find("Cannot open"), std::string::npos) << l.failure;
        // Leaves out the first letter, so that "No such file" and "no such file" both match.
        EXPECT_NE(l.failure.find("o such file"), std::string::npos) << l.failure;
        EXPECT_EQ(l.system.frameCount(), 0);
    }
    Loaded unnamed;
    EXPECT_FALSE(runLoad(unnamed, ""));  // refused at the start
    // On Linux a folder can be opened for reading and fails just when it is read, so it needs a
    // message of its own.
    std::filesystem::create_directories(dir.file("folder.gz"));
    Loaded l;
    EXPECT_FALSE(runLoad(l, dir.file("folder.gz")));
    EXPECT_NE(l.failure.find("it is a folder"), std::string::npos) << l.failure;
}

TEST(DataFileErrors, TruncatedGzipKeepsTheFramesBeforeTheCut)
{
    TempDir dir;
    // Poorly compressible numbers, so the cut falls well inside the stream.
    std::string text;
    // 40 frames of 50 particles. Multiplying by large primes and taking the remainder scatters the
    // digits, which leaves the compressor few repeats to shorten.
    for (int f = 0; f < 40; ++f) {
        text += "* " + std::to_string(f) + "\n";
        for (int i = 0; i < 50; ++i)
            text += std::to_string(i * 7919 % 1000 * 1.37e-3 + f) + " " + std::to_string((i * 104729 + f) % 997) +
                " 0 1 0 0 0 0 0 0 0 0 0\n";
    }
    std::string full = dir.writeGz("full.gz", text);
    std::string bytes;
    {
        // Binary mode keeps the compressed bytes as they are, and the inner block closes the file
        // before the cut copy is written.
        std::ifstream in(full, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string cut = dir.write("cut.dat.gz", bytes.substr(0, bytes.size() / 2));
    Loaded l;
    EXPECT_FALSE(runLoad(l, cut));
    // The message has two parts: where the run stops, counted in frames, and the inflater's own
    // reason after it.
    EXPECT_EQ(l.failure.rfind("The file ends inside frame", 0), 0u) << l.failure;
    EXPECT_NE(l.failure.find("unexpected end of file"), std::string::npos) << l.failure;
    // The bounds are wide because how many frames half the compressed bytes hold depends on the
    // compressor.
    EXPECT_GT(l.system.frameCount(), 5);
    EXPECT_LT(l.system.frameCount(), 40);
    EXPECT_EQ(l.system.particleCount(), 50);
}

// What follows the last whole frame of a gzip run, by either inflater: a
// damaged member keeps every frame before it and is said; bytes that are no
// member are passed over and said.
TEST(DataFileErrors, WhatFollowsTheLastGzipMemberKeepsEveryFrameAndIsSaid)
{
    TempDir dir;
    std::ostringstream text;
    for (int f = 0; f < 20; ++f) {
        text << "* " << f << "\n";
        for (int i = 0; i < 10; ++i)
            text << i << " " << f << " 0 1 0 0 0 0 0 0 0 0 0\n";
    }
    const std::string frames = gzipBytes(text.str(), 6);
    // The fixed part of a gzip header is ten bytes long, so this begins a valid member, and the
    // garbage put after it is then read as compressed data.
    const std::string member = gzipBytes("* 20\n", 6).substr(0, 10);
    std::string damaged = "\"";
    damaged += dir.file("run.dat.gz");
    damaged += "\" is damaged after frame 20: ";
    std::string garbage;
    // The values repeat after 251 bytes. Byte 3 is 3 * 7919 % 251 = 163, while a gzip member
    // starts with 31, so the slice taken from there cannot pass for one.
    for (int i = 0; i < 2000; ++i)
        garbage += static_cast<char>(i * 7919 % 251);
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
        std::string says;  // the start of the failure, else the notice
    } cases[] = {
        {"a damaged member", frames + member + garbage, false,
         "\"" + dir.file("run.dat.gz") + "\" is damaged after frame 20: "},
        {"bytes that are no member", frames + garbage.substr(3, 300), true,
         "300 bytes after the end of its gzip stream were ignored."},
    };
    // Both inflaters must agree on both cases, so the expected words come from the reader and not
    // from the library's own error text.
    for (const auto inflater : {GzParticleDataReader::Inflater::Isal, GzParticleDataReader::Inflater::Zlib})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(inflater == GzParticleDataReader::Inflater::Isal ? "ISA-L" : "zlib");
            Loaded l;
            // The cast is to a reference, which throws if the reader is not the gzip one, so a
            // wrong choice of reader fails the test instead of skipping the setting.
            const bool loaded = runLoad(l, dir.write("run.dat.gz", c.bytes), true, {}, [&](ParticleDataReader& r) {
                dynamic_cast<GzParticleDataReader&>(r).setInflater(inflater);
            });
            EXPECT_EQ(loaded, c.loads);
            // A load that succeeds reports through the notice, a failed one through the failure;
            // both are printed in case the text went to the other.
            EXPECT_EQ((c.loads ? l.notice : l.failure).rfind(c.says, 0), 0u) << l.failure << l.notice;
            // The 20 frames stay in both cases, whatever follows them.
            EXPECT_EQ(l.system.frameCount(), 20);
        }
}

TEST(DataFileErrors, GzipCutInsideTheFirstFrameOrBetweenFramesFails)
{
    TempDir dir;
    std::string text = runText(3, 400);
    std::string full = dir.writeGz("full.gz", text);
    std::string bytes;
    {
        std::ifstream in(full, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Without its trailer a stream that holds whole frames is still damaged.
    std::string noTrailer = dir.write("notrailer.gz", bytes.substr(0, bytes.size() - 8));
    Loaded a;
    EXPECT_FALSE(runLoad(a, noTrailer));
    EXPECT_NE(a.failure.find("damaged after frame 3"), std::string::npos) << a.failure;
    EXPECT_EQ(a.system.frameCount(), 3);

    // 200 compressed bytes end well before the 400 particles of the first frame do.
    std::string early = dir.write("early.gz", bytes.substr(0, 200));
    Loaded b;
    EXPECT_FALSE(runLoad(b, early));
    EXPECT_NE(b.failure.find("damaged inside its first frame"), std::string::npos) << b.failure;
    EXPECT_EQ(b.system.particleCount(), -1);  // no particles made from half a frame
}

TEST(DataFileErrors, PlainFileNamedGzLoadsAsText)
{
    TempDir dir;
    Loaded l;
    // The name says gzip and the content does not; the load must go by the content.
    EXPECT_TRUE(runLoad(l, dir.write("plain.gz", runText(2, 3)))) << l.failure;
    EXPECT_EQ(l.system.frameCount(), 2);
}

TEST(DataFileErrors, GzInTheMiddleOfTheNameChoosesGzip)
{
    // makeDataReader needs the lock, so it is declared first and outlives the readers made below.
    DataLock lock;
    // These names belong to no existing file, so the name decides: ".gz" in lower case anywhere in
    // it. Each reader lives until the end of its statement, long enough for the pointer to be
    // compared.
    EXPECT_NE(dynamic_cast<GzParticleDataReader*>(makeDataReader(lock, "run.gz.dat").get()), nullptr);
    EXPECT_NE(dynamic_cast<GzParticleDataReader*>(makeDataReader(lock, "run.dat.gz").get()), nullptr);
    EXPECT_EQ(dynamic_cast<GzParticleDataReader*>(makeDataReader(lock, "run.dat").get()), nullptr);
    EXPECT_EQ(dynamic_cast<GzParticleDataReader*>(makeDataReader(lock, "run.GZ").get()), nullptr);
    // A file that exists is judged by its content: gzip under any name.
    TempDir dir;
    // Content and name disagree in both of these checks: gzip bytes under .bin give the gzip
    // reader, plain text under .GZ does not.
    EXPECT_NE(dynamic_cast<GzParticleDataReader*>(makeDataReader(lock, dir.writeGz("run.bin", runText(1, 1))).get()),
              nullptr);
    EXPECT_EQ(dynamic_cast<GzParticleDataReader*>(makeDataReader(lock, dir.write("run.GZ", runText(1, 1))).get()),
              nullptr);
}

}  // namespace
