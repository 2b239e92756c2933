// LAMMPS and LIGGGHTS dumps: columns by name, atoms by id, particles that
// come and go, plain, gzip and file-per-step patterns, and bad input.

#include "TestFiles.h"
#include "data/DataMaxima.h"
#include "data/DumpReader.h"
#include "data/FilePattern.h"

#include <climits>
#include <cmath>
#include <vector>

namespace {

// One dump frame: the ATOMS column names and one line per atom.
std::string dumpFrame(long long timestep, const std::string& columns, const std::vector<std::string>& atoms,
                      const std::string& box = "ITEM: BOX BOUNDS pp pp pp\n0 1\n0 1\n0 1\n")
{
    // The atom count is taken from the list, so a frame made here is consistent; claiming() is
    // what makes it lie. The text ends with a line break, so frames can be joined with +.
    std::string s = "ITEM: TIMESTEP\n" + std::to_string(timestep) + "\nITEM: NUMBER OF ATOMS\n" +
        std::to_string(atoms.size()) + "\n" + box + "ITEM: ATOMS " + columns + "\n";
    for (const std::string& a : atoms)
        s += a + "\n";
    return s;
}

// The frame with its NUMBER OF ATOMS changed to `count`.
std::string claiming(int count, std::string frame)
{
    const std::string item = "NUMBER OF ATOMS\n";
    // Points at the first digit after the item's line; the count is replaced up to its line break.
    // The frame must contain the item, and just the first one in the text is changed.
    std::size_t at = frame.find(item) + item.size();
    return frame.replace(at, frame.find('\n', at) - at, std::to_string(count));
}

// Atom `id` at (id, frame, 0), written in the order given.
std::string simpleFrame(int frame, const std::vector<int>& ids)
{
    std::vector<std::string> atoms;
    for (int id : ids)
        atoms.push_back(std::to_string(id) + " " + std::to_string(id) + " " + std::to_string(frame) + " 0");
    // The timestep is the frame number times 1000, so simpleFrame(2, {1}) is timestep 2000 with
    // the line "1 1 2 0". The messages expected further down name that timestep.
    return dumpFrame(frame * 1000, "id x y z", atoms);
}

// The tests ask for particles by id, since the order of the columns in the store is the reader's
// affair. column() translates, and the two helpers after it build on that.
class Dump : public testing::Test {
protected:
    std::string load(const std::string& name)
    {
        runLoad(data, name);
        return data.failure;
    }
    // The column of the particle with this id; -1 when there is none.
    int column(std::int64_t id) const
    {
        // The id is searched for anew on each call, so the answer stays right after a further load
        // has added particles.
        for (int i = 0; i < data.system.particleCount(); ++i)
            if (data.system.record(i).id == id)
                return i;
        return -1;
    }
    // The id must be in the run: for an unknown one column() gives -1, which is no record. This
    // holds for present() too.
    Vec3 position(std::int64_t id, int frame) const { return data.system.record(column(id)).position(frame); }
    bool present(std::int64_t id, int frame) const { return data.system.present(column(id), frame); }

    TempDir dir;
    Loaded data;
};

// The tolerance covers the rounding of values that went through text and float arithmetic; whole
// numbers of this size come through exactly.
void expectNear(const Vec3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST_F(Dump, ReadsColumnsByNameInAnyOrderAndMatchesUnsortedIdsAcrossFrames)
{
    // By the names, the first line is id 7 at (10, 20, 30) with velocity (1, 2, 3); "extra" has no
    // meaning to the reader and is passed over. The second frame lists the atoms the other way
    // round.
    std::string text = dumpFrame(0, "vz radius z extra id y type x vx vy omegaz",
                                 {"3 0.25 30 9 7 20 2 10 1 2 0.5", "0 0.5 3 9 2 2 1 1 0 0 0"}) +
        dumpFrame(100, "vz radius z extra id y type x vx vy omegaz",
                  {"0 0.5 4 9 2 2 1 1 0 0 0", "3 0.25 31 9 7 20 2 10 1 2 0.5"});
    ASSERT_EQ(load(dir.write("run.liggghts", text)), "");
    EXPECT_EQ(data.system.particleCount(), 2);
    EXPECT_EQ(data.system.frameCount(), 2);
    expectNear(position(7, 0), 10, 20, 30);
    expectNear(position(7, 1), 10, 20, 31);
    expectNear(position(2, 1), 1, 2, 4);
    const ParticleRecord& seven = data.system.record(column(7));
    expectNear(seven.vector(0, kVelocity), 1, 2, 3);
    // Dump angular velocities are already the world's.
    expectNear(seven.vector(0, kAngularVelocity), 0, 0, 0.5f);
    EXPECT_FLOAT_EQ(seven.radius, 0.25f);
    EXPECT_EQ(seven.type, 2);
    EXPECT_TRUE(data.system.radiiGiven());
    // A dump frame has no time of its own here, so the timestep number serves as the time.
    EXPECT_EQ(data.system.frameTime(1), 100.0);
}

TEST_F(Dump, TypesBeyondTheIntRangeAreClamped)
{
    // Converting a floating-point number outside the int range is undefined in C++, so the ends
    // are clamped before the conversion. 2.9 shows that a fraction is cut off, not rounded.
    std::string text = dumpFrame(0, "id type x y z", {"1 1e30 0 0 0", "2 -1e30 1 0 0", "3 2.9 2 0 0"});
    ASSERT_EQ(load(dir.write("types.dump", text)), "");
    EXPECT_EQ(data.system.record(column(1)).type, INT_MAX);
    EXPECT_EQ(data.system.record(column(2)).type, INT_MIN);
    EXPECT_EQ(data.system.record(column(3)).type, 2);
}

TEST_F(Dump, UnscalesScaledCoordinatesInATriclinicBox)
{
    // Box edges x 0..10, y 0..4, z 0..2 with tilts xy 2, xz 1, yz -1; the
    // bounds lines give the bounding box, as LAMMPS writes it.
    std::string box = "ITEM: BOX BOUNDS xy xz yz pp pp pp\n0 13 2\n-1 4 1\n0 2 -1\n";
    // The tilts must be taken out of the bounds first: 13 - (2 + 1) gives the x edge 10, and -1 -
    // (-1) gives the y origin 0. Using the bounds as edges would put the atom at x = 8, y = 1.
    ASSERT_EQ(load(dir.write("tri.dump", dumpFrame(0, "id xs ys zs", {"1 0.5 0.5 0.5"}, box))), "");
    // x = 0 + 0.5*10 + 0.5*2 + 0.5*1, y = 0 + 0.5*4 - 0.5, z = 1.
    expectNear(position(1, 0), 6.5f, 1.5f, 1.0f);
}

TEST_F(Dump, AParticleIsPresentOnlyInTheFramesThatHoldIt)
{
    // Atom 9 is inserted at frame 3 and gone at frame 7; frame 0 is empty.
    std::string text;
    // The lists are empty for frame 0, then "2 1", and "2 9 1" for frames 3 to 6. Putting 9 in the
    // middle moves atom 1 to another line, so matching by line would mix them up.
    for (int f = 0; f < 9; ++f) {
        std::vector<int> ids;
        if (f > 0)
            ids = {2, 1};
        if (f >= 3 && f < 7)
            ids.insert(ids.begin() + 1, 9);
        text += simpleFrame(f, ids);
    }
    ASSERT_EQ(load(dir.write("hopper.dump", text)), "");
    // The run counts the particles that occur in some frame, three here, although frame 0 has none
    // of them.
    EXPECT_EQ(data.system.particleCount(), 3);
    EXPECT_EQ(data.system.frameCount(), 9);
    for (int f = 0; f < 9; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(present(9, f), f >= 3 && f < 7);
        EXPECT_EQ(present(1, f), f > 0);
    }
    expectNear(position(9, 5), 9, 5, 0);
    EXPECT_EQ(data.system.leastPresent(), 0);
    EXPECT_EQ(data.system.mostPresent(), 3);
    EXPECT_NE(data.system.buildDataReport().find("0 to 3 particles present in a frame"), std::string::npos);

    // Drawing and the frame text leave out a particle that is not there,
    // marked or not.
    data.system.setMarkState(column(9), kMarked);
    // isDrawn() answers for the frame classified last, so classifyParticles() has to run before
    // each group of checks. Atom 9 is marked throughout: gone at frame 7, back at frame 4.
    data.system.classifyParticles(7);
    EXPECT_FALSE(data.system.isDrawn(column(9)));
    EXPECT_TRUE(data.system.isDrawn(column(1)));
    data.system.classifyParticles(4);
    EXPECT_TRUE(data.system.isDrawn(column(9)));
    std::ostringstream text7, text0;
    data.system.writeFrameText(7, text7);
    data.system.writeFrameText(0, text0);
    const std::string lines7 = text7.str();
    // One header line and the two atoms present make three line breaks; a line written for the
    // absent atom 9 would make four.
    EXPECT_EQ(std::count(lines7.begin(), lines7.end(), '\n'), 3);
    // A frame without particles is still written, as its header alone.
    EXPECT_EQ(text0.str(), "*\t0\n");
}

TEST_F(Dump, WithoutIdsTheOrderWrittenIsTheIdentity)
{
    // Line k is particle k in both frames, so the third line of the second frame is a new particle
    // that is absent from frame 0.
    std::string text = dumpFrame(0, "x y z", {"1 0 0", "2 0 0"}) + dumpFrame(5, "x y z", {"1 1 0", "2 1 0", "3 1 0"});
    ASSERT_EQ(load(dir.write("plain.dump", text)), "");
    EXPECT_EQ(data.system.particleCount(), 3);
    expectNear(data.system.record(1).position(1), 2, 1, 0);
    EXPECT_FALSE(data.system.present(2, 0));
    // Without a radius column the radii in the records are not from the file, and the run says so.
    EXPECT_FALSE(data.system.radiiGiven());
}

TEST_F(Dump, GzipIsToldByContentNotByName)
{
    std::string name = dir.writeGz("compressed.liggghts", simpleFrame(0, {1, 2}) + simpleFrame(1, {2, 1}));
    // Two things are told from the content here: that the file is compressed, and that what it
    // holds is a dump. The name suggests neither the compression nor the reader.
    EXPECT_NE(dynamic_cast<DumpReader*>(makeDataReader(data.lock, name).get()), nullptr);
    ASSERT_EQ(load(name), "");
    EXPECT_EQ(data.system.frameCount(), 2);
    expectNear(position(2, 1), 2, 1, 0);
}

TEST_F(Dump, BothQuaternionSpellingsGiveTheSameOrientation)
{
    // A quaternion (h, 0, 0, h) with h = sqrt(0.5) is a turn of 90 degrees about z.
    const float h = std::sqrt(0.5f);
    std::string a = dir.write("lammps.dump",
                              dumpFrame(0, "id x y z quatw quati quatj quatk",
                                        {"1 0 0 0 " + std::to_string(h) + " 0 0 " + std::to_string(h)}));
    // quat1 is the scalar part and quat4 the z part; the columns are listed backwards, so they
    // must be found by name. Taking quat4 for the scalar would turn about x, and the check on z
    // below would fail.
    std::string b = dir.write("liggghts.dump",
                              dumpFrame(0, "id quat4 quat3 quat2 quat1 x y z",
                                        {"1 " + std::to_string(h) + " 0 0 " + std::to_string(h) + " 0 0 0"}));
    ASSERT_EQ(load(a), "");
    Orientation first = data.system.record(0).orientation(0);
    // With the quaternion columns present, the report must not list orientations among the missing
    // quantities.
    EXPECT_EQ(data.system.buildDataReport().find("orientations"), std::string::npos);
    // One frame store at a time: the first run is not read after this.
    Loaded other;
    ASSERT_TRUE(runLoad(other, b)) << other.failure;
    Orientation second = other.system.record(0).orientation(0);
    // to_string writes six decimals, 0.707107, so the quaternion read is not quite of unit length
    // and the results need a tolerance.
    EXPECT_NEAR(first.angle, 90.0f, 1e-3f);
    EXPECT_NEAR(first.z, 1.0f, 1e-5f);
    EXPECT_NEAR(second.angle, first.angle, 1e-4f);
    EXPECT_NEAR(second.z, first.z, 1e-5f);
}

TEST_F(Dump, DiametersAreHalvedAndMissingQuantitiesAreReported)
{
    ASSERT_EQ(load(dir.write("d.dump", dumpFrame(0, "id x y z diameter", {"1 0 0 0 0.5"}))), "");
    // The file says 0.5 across, the record holds half of it.
    EXPECT_FLOAT_EQ(data.system.record(0).radius, 0.25f);
    EXPECT_NE(data.system.buildDataReport().find("Not in the file: orientations, velocities, angular velocities"),
              std::string::npos);
}

TEST_F(Dump, IdsBeyondIntegersAreMatched)
{
    // 2^40 does not fit in 32 bits, where its lower part would be 0. The atoms change places in
    // the second frame, so just a full-width match finds this one.
    const std::string big = std::to_string(1LL << 40);
    std::string text =
        dumpFrame(0, "id x y z", {big + " 1 0 0", "5 2 0 0"}) + dumpFrame(1, "id x y z", {"5 2 1 0", big + " 1 1 0"});
    ASSERT_EQ(load(dir.write("big.dump", text)), "");
    EXPECT_EQ(data.system.particleCount(), 2);
    expectNear(position(1LL << 40, 1), 1, 1, 0);
}

TEST_F(Dump, AdditionalLoadContinuesTheSameParticles)
{
    ASSERT_EQ(load(dir.write("a.dump", simpleFrame(0, {1, 2}))), "");
    // The last argument, false, asks for an additional load. Atom 2 keeps its column, atom 3 gets
    // a new one, and atom 1 is absent from the added frame.
    ASSERT_TRUE(runLoad(data, dir.write("b.dump", simpleFrame(1, {3, 2})), false)) << data.failure;
    EXPECT_EQ(data.system.particleCount(), 3);
    EXPECT_EQ(data.system.frameCount(), 2);
    expectNear(position(2, 1), 2, 1, 0);
    EXPECT_FALSE(present(1, 1));
}

TEST_F(Dump, ACancelledLoadKeepsTheFramesStoredAndSucceeds)
{
    std::string text;
    for (int f = 0; f < 50; ++f)
        text += simpleFrame(f, {1, 2, 3});
    // The cancel is asked for from the hook once a frame is committed, so at least one is stored.
    // More may follow before the reader stops, hence a range and not an exact count.
    bool ok = runLoad(data, dir.write("long.dump", text), true, [](ParticleDataReader& r, LoadPhase phase, int) {
        if (phase == LoadPhase::FrameCommitted)
            r.requestCancel();
    });
    // Cancelling is the user's wish and not a fault, so the load still reports success.
    EXPECT_TRUE(ok) << data.failure;
    EXPECT_GE(data.system.frameCount(), 1);
    EXPECT_LT(data.system.frameCount(), 50);
}

TEST_F(Dump, FramesOfOurFormatAddedToADumpRunHoldEveryParticle)
{
    ASSERT_EQ(load(dir.write("a.dump", simpleFrame(0, {1, 2}) + simpleFrame(1, {2}))), "");
    // Our format carries no ids: its lines are taken as the run's particles in column order. The
    // added frame 2 therefore holds both, although atom 1 was missing from dump frame 1.
    ASSERT_TRUE(runLoad(data, dir.write("more.dat", runText(1, 2)), false)) << data.failure;
    EXPECT_EQ(data.system.frameCount(), 3);
    EXPECT_TRUE(data.system.present(0, 2));
    EXPECT_TRUE(data.system.present(1, 2));
    EXPECT_FALSE(data.system.present(0, 1));
}

// A large frame is parsed in batches, each in two halves at once: the values
// land where a serial parse puts them, and of several faults the first in
// the file is told.
TEST(DumpLargeFrame, HalvesParseInPlaceAndTheFirstFaultIsTold)
{
    // Batches of 16,384 atoms: three, the last too short to be shared.
    constexpr int kAtoms = 40000;
    // badId and negativeRadius are line numbers counted from 1, and 0 puts in no fault. Line k
    // holds id 40001 - k at x = id and y = k, so a value that lands in the wrong record shows.
    auto frame = [](int badId, int negativeRadius, int claimed) {
        std::vector<std::string> atoms;
        for (int k = 1; k <= kAtoms; ++k) {
            const int id = kAtoms + 1 - k;  // written backwards: matching by id is seen
            atoms.push_back((k == badId ? std::string("x") : std::to_string(id)) + " " + std::to_string(id) + " " +
                            std::to_string(k) + " 0 " + (k == negativeRadius ? "-1" : "0.5"));
        }
        return claiming(claimed, dumpFrame(2000, "id x y z radius", atoms));
    };
    struct Case {
        const char* name;
        std::string text;
        const char* message;  // empty: loads
    } cases[] = {
        {"whole", frame(0, 0, kAtoms), ""},
        {"bad id in the second half of a batch", frame(30001, 0, kAtoms), "Atom line 30001 of timestep 2000"},
        {"faults in both halves", frame(30001, 20000, kAtoms), "Atom id 20001 has a negative radius"},
        {"faults in two batches", frame(39000, 10000, kAtoms), "Atom id 30001 has a negative radius"},
        {"bad id before the lines run out", frame(39001, 0, kAtoms + 1), "Atom line 39001 of timestep 2000"},
        {"lines run out", frame(0, 0, kAtoms + 1), "ends inside timestep 2000 (40000 of 40001 atoms)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Loaded data;
        const bool loaded = runLoad(data, dir.write("large.dump", c.text));
        if (*c.message) {
            EXPECT_FALSE(loaded);
            EXPECT_NE(data.failure.find(c.message), std::string::npos) << data.failure;
            // A failed load may hold no particles, so the checks on the records are skipped.
            continue;
        }
        ASSERT_TRUE(loaded) << data.failure;
        ASSERT_EQ(data.system.particleCount(), kAtoms);
        // The two ends and the two columns at the middle, where an offset wrong by one or by a
        // half would show.
        for (int column : {0, kAtoms / 2 - 1, kAtoms / 2, kAtoms - 1}) {
            const ParticleRecord& r = data.system.record(column);
            // The expected place follows from the record's own id: y is the line number, 40001 -
            // id. Numbers up to 40000 are exact in a float, so the tolerance hides nothing.
            expectNear(r.position(0), static_cast<float>(r.id), static_cast<float>(kAtoms + 1 - r.id), 0);
        }
    }
}

// A bad frame ends the load with a message naming where; the frames before it stay.
struct BadDump {
    // It becomes part of the test's name, so it may hold just letters, digits and underscores.
    const char* name;
    std::string badFrame;
    const char* message;
    // The frame that NUMBER OF ATOMS ends is whole; only what follows is wrong.
    int framesKept = 2;
};

class BadDumps : public testing::TestWithParam<BadDump> {};

TEST_P(BadDumps, KeepTheCompleteFramesAndSayWhatIsWrong)
{
    TempDir dir;
    Loaded data;
    const BadDump& bad = GetParam();
    // The good frames have timesteps 0 and 1000, and the bad one follows as 2000. Its atoms must
    // not add to the two particles already known.
    std::string name = dir.write("bad.dump", simpleFrame(0, {1, 2}) + simpleFrame(1, {2, 1}) + bad.badFrame);
    EXPECT_FALSE(runLoad(data, name));
    EXPECT_NE(data.failure.find(bad.message), std::string::npos) << data.failure;
    EXPECT_EQ(data.system.frameCount(), bad.framesKept);
    EXPECT_EQ(data.system.particleCount(), 2);
}

// Far beyond the 4095 characters that the message names. It is defined ahead of the suite because
// the case list refers to it.
const std::string longLine(100000, 'x');

// Missing atom lines give two messages: when the text just ends, the file was cut; when another
// ITEM line comes first, the count was wrong. The words nan and inf in the box can be read as
// numbers, so they have to be refused expressly before positions are scaled with them.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDumps,
    testing::Values(
        BadDump{"CutInsideAFrame", "ITEM: TIMESTEP\n2000\nITEM: NUMBER OF ATOMS\n2\nITEM: ATOMS id x y z\n1 0 0 0\n",
                "ends inside timestep 2000 (1 of 2 atoms)"},
        BadDump{"FewerLinesThanAtoms", claiming(3, dumpFrame(2000, "id x y z", {"1 0 0 0"})) + simpleFrame(3, {1}),
                "timestep 2000 of \"bad.dump\" has 1 atom lines, not the 3"},
        BadDump{"MoreLinesThanAtoms", claiming(1, dumpFrame(2000, "id x y z", {"1 0 0 0", "2 0 0 0"})),
                "has more atom lines than the 1", 3},
        BadDump{"DuplicateIds", simpleFrame(2, {1, 1}), "Atom id 1 appears twice in timestep 2000"},
        BadDump{"NegativeRadius", dumpFrame(2000, "id x y z radius", {"1 0 0 0 -0.5"}),
                "Atom id 1 has a negative radius in timestep 2000"},
        BadDump{"BoxThatIsNoNumber",
                "ITEM: TIMESTEP\n2000\nITEM: NUMBER OF ATOMS\n1\nITEM: BOX BOUNDS pp pp pp\n0 nan\n0 1\n0 inf\n"
                "ITEM: ATOMS id xs ys zs\n1 0.5 0.5 0.5\n",
                "The box of timestep 2000 of \"bad.dump\" is not a finite number"},
        BadDump{"NoPositions", dumpFrame(2000, "id vx vy vz", {"1 0 0 0"}), "the atoms have no positions"},
        BadDump{"LongHeaderLine", "ITEM: TIMESTEP\n2000\nITEM: NUMBER OF ATOMS\n1\nITEM: ATOMS " + longLine + "\n",
                "longer than 4095 characters"},
        BadDump{"IdThatIsNoNumber", dumpFrame(2000, "id x y z", {"1.5 0 0 0"}), "has no whole-number id"}),
    [](const auto& test) { return test.param.name; });

TEST_F(Dump, APatternLoadsItsFilesInTheOrderOfTheirNumbers)
{
    // Written out of order, and with numbers of different lengths: sorted as text, 10400 would
    // come before 1600 and 800.
    dir.write("dump10400.liggghts", simpleFrame(2, {1}));
    dir.write("dump800.liggghts", simpleFrame(0, {1}));
    dir.write("dump1600.liggghts", simpleFrame(1, {1, 2}));
    std::vector<std::string> files;
    std::string error;
    ASSERT_TRUE(expandFilePattern(dir.file("dump*.liggghts"), files, error)) << error;
    // Asserted, because the next lines index into the list.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], dir.file("dump800.liggghts"));
    EXPECT_EQ(files[2], dir.file("dump10400.liggghts"));
    ASSERT_EQ(load(dir.file("dump*.liggghts")), "");
    EXPECT_EQ(data.system.frameCount(), 3);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(data.system.frameTime(f), f * 1000.0);
    // Atom 2 is in dump1600 alone, which is frame 1 once the files are in order.
    EXPECT_FALSE(present(2, 2));
}

// The progress of a pattern's load is of all its files: it never runs back
// when the next file starts, and ends at their total.
TEST_F(Dump, APatternsProgressIsOfAllItsFiles)
{
    std::uint64_t total = 0;
    // Four files of 20 frames each, with frame numbers running on from file to file; total adds up
    // their sizes in bytes.
    for (int f = 0; f < 4; ++f) {
        std::string frames;
        for (int k = 0; k < 20; ++k)
            frames += simpleFrame(f * 20 + k, {1, 2, 3});
        total += frames.size();
        dir.write("dump" + std::to_string(f) + ".txt", frames);
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;
    // The hook notes the progress at each committed frame, so there is one pair per frame, 80 in
    // all.
    runLoad(data, dir.file("dump*.txt"), true, [&](ParticleDataReader& r, LoadPhase phase, int) {
        if (phase == LoadPhase::FrameCommitted)
            seen.emplace_back(r.progressBytes(), r.progressSize());
    });
    ASSERT_EQ(data.failure, "");
    ASSERT_EQ(seen.size(), 80u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The size must be the full total from the first frame on, so the files still to come are
        // already counted in it.
        EXPECT_EQ(seen[i].second, total);
        EXPECT_LE(seen[i].first, total);
    }
    // The files are nearly equal in size, so a count of the last file alone would stay near a
    // quarter of the total.
    EXPECT_GT(seen.back().first, total / 2);
}

TEST_F(Dump, APatternSkipsFilesOfOtherFormatsAndSaysSo)
{
    dir.write("dump1.txt", simpleFrame(0, {1}));
    dir.write("dump2.txt", "* 0\n1 2 3 1 0 0 0 0 0 0 0 0 0\n");
    dir.write("dump3.txt", simpleFrame(1, {1}));
    auto reader = makeDataReader(data.lock, dir.file("dump*.txt"));
    // Asserted, because the loop below waits for the reader to finish and could wait forever on a
    // load that did not start.
    ASSERT_TRUE(reader->startFreshLoad(data.system, dir.file("dump*.txt")));
    // The load runs beside the test, so its failure, its notice and the frames are looked at after
    // finished is set.
    while (!reader->finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(reader->failure(), "");
    // The skipped file is named without its folder. Its neighbours on both sides are loaded, which
    // gives the two frames.
    EXPECT_EQ(reader->notice(), "Skipped files that are no dumps: dump2.txt.");
    EXPECT_EQ(data.system.frameCount(), 2);
}

TEST_F(Dump, PatternsThatCannotBeExpandedAreRefused)
{
    std::filesystem::create_directories(dir.file("folder.dump"));
    std::vector<std::string> files;
    std::string error;
    // folder.dump does match the pattern, but it is a folder, so there is still no file to load.
    EXPECT_FALSE(expandFilePattern(dir.file("*.dump"), files, error));
    EXPECT_NE(error.find("No file matches"), std::string::npos);
    // A star in the folder part is refused with a message of its own, whether or not such a folder
    // exists.
    EXPECT_FALSE(expandFilePattern(dir.file("a*/b.dump"), files, error));
    EXPECT_NE(error.find("only stand in the file name"), std::string::npos);
    // A pattern that matches nothing must also fail as a load, with a text to show, and not pass
    // as an empty run.
    EXPECT_NE(load(dir.file("none*.dump")), "");
}

}  // namespace
