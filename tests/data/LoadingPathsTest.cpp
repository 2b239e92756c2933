// The faster ways through a load give the very frames, failures and messages
// of the reader as it was: ISA-L against zlib alone for gzip input.

#include "TestFiles.h"
#include "data/DataMaxima.h"

#include <bit>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Everything a load leaves behind, bit for bit.
struct Snapshot {
    int particles = 0;
    int frames = 0;
    std::string failure;
    std::vector<std::uint32_t> bits;
    std::vector<double> times;

    bool operator==(const Snapshot&) const = default;
};

void addBits(std::vector<std::uint32_t>& bits, float v)
{
    bits.push_back(std::bit_cast<std::uint32_t>(v));
}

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
    for (int f = 0; f < s.frames; ++f) {
        s.times.push_back(l.system.frameTime(f));
        for (int i = 0; i < s.particles; ++i) {
            const ParticleRecord& r = l.system.record(i);
            s.bits.push_back(static_cast<std::uint32_t>(r.frames()));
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
    if (auto* gz = dynamic_cast<GzParticleDataReader*>(&r))
        gz->setInflater(GzParticleDataReader::Inflater::Zlib);
}

// Numbers of every shape: signs, exponents, long fractions, 13 columns.
std::string variedRun(int frames, int particles, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::string text = "# varied\n";
    char buf[64];
    for (int f = 0; f < frames; ++f) {
        text += "* " + std::to_string(f * 0.25) + "\n";
        for (int i = 0; i < particles; ++i) {
            for (int c = 0; c < 13; ++c) {
                double v = u(random);
                const char* format = c % 4 == 0 ? "%.9g" : (c % 4 == 1 ? "%.3e" : (c % 4 == 2 ? "%.6f" : "%.17g"));
                std::snprintf(buf, sizeof buf, format, c < 3 ? v * 40 : v);
                text += buf;
                text += c < 12 ? ' ' : '\n';
            }
        }
    }
    return text;
}

// One gzip member holding the text, as gzip -level writes it (no name).
std::string gzipBytes(const std::string& text, int level)
{
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

class LoadingPaths : public testing::Test {
protected:
    // Loads the file through zlib alone and through the default way; the two
    // must agree bit for bit. Returns what the default way went through.
    std::string expectSameAsZlib(const std::string& name)
    {
        SCOPED_TRACE(name);
        std::string inflaters;
        Snapshot before = load(name, zlibOnly);
        Snapshot now = load(name, {}, &inflaters);
        EXPECT_EQ(now.failure, before.failure);
        EXPECT_EQ(now.frames, before.frames);
        EXPECT_EQ(now.particles, before.particles);
        EXPECT_TRUE(now == before);
        return inflaters;
    }

    TempDir dir;
};

TEST_F(LoadingPaths, GzipThroughIsalGivesTheFramesOfZlib)
{
    std::string text = variedRun(6, 5000, 1);
    ASSERT_GT(text.size(), std::size_t(3) << 20);  // several inflate blocks
    for (int level : {1, 6, 9}) {
        SCOPED_TRACE(level);
        std::string name = dir.write("level" + std::to_string(level) + ".dat.gz", gzipBytes(text, level));
        EXPECT_EQ(expectSameAsZlib(name), "isa-l");
        Loaded l;
        ASSERT_TRUE(runLoad(l, name)) << l.failure;
        EXPECT_EQ(l.system.frameCount(), 6);
    }
}

TEST_F(LoadingPaths, GzipFromTheGzipProgramWithItsFileName)
{
    std::string plain = dir.write("named.dat", variedRun(3, 2000, 2) + "* 9\r\n" + std::string(13 * 2000, '\n'));
    for (const char* level : {"-1", "-9"}) {
        std::string gz = dir.file(std::string("named") + level + ".dat.gz");
        ASSERT_EQ(std::system(("gzip -N -c " + std::string(level) + " '" + plain + "' > '" + gz + "'").c_str()), 0);
        EXPECT_EQ(expectSameAsZlib(gz), "isa-l");
    }
}

TEST_F(LoadingPaths, ConcatenatedMembersLoadWholeThroughZlib)
{
    std::string text = variedRun(5, 4000, 3);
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
        for (std::size_t cut : c.cuts) {
            bytes += gzipBytes(text.substr(from, cut - from), 6);
            from = cut;
        }
        bytes += gzipBytes(text.substr(from), 1);
        std::string name = dir.write("joined.dat.gz", bytes);
        EXPECT_EQ(expectSameAsZlib(name), "isa-l, zlib");
        Loaded l;
        ASSERT_TRUE(runLoad(l, name)) << l.failure;
        EXPECT_EQ(l.system.frameCount(), 5);
    }
}

TEST_F(LoadingPaths, TrailingBytesAfterTheStreamAsZlibReadsThem)
{
    std::string gz = gzipBytes(variedRun(3, 3000, 4), 6);
    for (const std::string& tail : {std::string("garbage after the stream\n"), std::string("\x1f", 1),
                                    std::string("\x1f\x8b\x08\x00junk", 8), std::string(4096, '\0')}) {
        SCOPED_TRACE(tail.size());
        std::string name = dir.write("tail.dat.gz", gz + tail);
        EXPECT_EQ(expectSameAsZlib(name).substr(0, 5), "isa-l");
    }
}

// A cut or damaged stream: ISA-L stops, zlib reads it again and says why, and
// the complete frames before the damage stay.
TEST_F(LoadingPaths, TruncatedAndCorruptGzipKeepCompleteFramesAndSayWhy)
{
    std::string gz = gzipBytes(variedRun(8, 3000, 5), 6);
    for (int k = 1; k < 8; ++k) {
        std::size_t cut = gz.size() * static_cast<std::size_t>(k) / 8;
        SCOPED_TRACE("cut at " + std::to_string(cut));
        std::string name = dir.write("cut.dat.gz", gz.substr(0, cut));
        EXPECT_EQ(expectSameAsZlib(name), "isa-l, zlib");
        Loaded l;
        EXPECT_FALSE(runLoad(l, name));
        EXPECT_NE(l.failure.find("unexpected end of file"), std::string::npos) << l.failure;
        EXPECT_GE(l.system.frameCount(), k >= 3 ? 1 : -1);
    }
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
    for (auto [when, at] : {std::pair{LoadPhase::Counting, 0}, std::pair{LoadPhase::FrameCommitted, 1},
                            std::pair{LoadPhase::FrameCommitted, 3}, std::pair{LoadPhase::Orienting, 2048}}) {
        SCOPED_TRACE(static_cast<int>(when) * 100 + at);
        Loaded l;
        bool ok = runLoad(l, name, true, [when, at](ParticleDataReader& r, LoadPhase phase, int n) {
            if (phase == when && n == at)
                r.requestCancel();
        });
        EXPECT_TRUE(ok) << l.failure;
        EXPECT_EQ(l.inflaters, "isa-l");
        EXPECT_EQ(l.system.frameCount(), when == LoadPhase::Orienting ? 5 : std::max(at, 1));
    }
}

}  // namespace
