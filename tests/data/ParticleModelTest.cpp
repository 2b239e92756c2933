/*
 * Exercises the particle model from the bottom up: rotation conversions, the frame store with its
 * per-particle arrays, the records that append to one column of it, and the system that takes over
 * records and store and decides what is drawn. A run is built in that order: create the store,
 * append through the records, install both, then add the frame time. The store pointer, the data
 * maxima and the frame cache flag are globals that outlive a test, so tests that depend on a
 * maximum or on the flag set it themselves first.
 */
#include "data/AxisRotation.h"
#include "data/DataMaxima.h"
#include "data/FrameStore.h"
#include "data/ParticleRecord.h"
#include "data/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include <gtest/gtest.h>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The angle is in degrees and gets the wider tolerance: near 360 neighbouring floats already lie
// about 3e-5 apart, more than the 1e-5 allowed for the axis.
void expectOrientation(const Orientation& o, float angle, float x, float y, float z)
{
    EXPECT_NEAR(o.angle, angle, 1e-3);
    EXPECT_NEAR(o.x, x, 1e-5);
    EXPECT_NEAR(o.y, y, 1e-5);
    EXPECT_NEAR(o.z, z, 1e-5);
}

TEST(Orientation, FromQuaternion)
{
    // Quaternions are ordered w, x, y, z, and the angle is twice the arc cosine of w. For w = 0.5
    // that is 2 * 60 = 120 degrees, and each axis part is 0.5 / sin(60 degrees) = 1 / sqrt(3).
    struct Case {
        float q[4];
        float angle, x, y, z;
    } cases[] = {
        {{1, 0, 0, 0}, 0, 0, 1, 0},  // no rotation: axis (0, 1, 0)
        {{0, 1, 0, 0}, 180, 1, 0, 0},
        {{std::sqrt(0.5f), 0, std::sqrt(0.5f), 0}, 90, 0, 1, 0},
        {{0.5f, 0.5f, 0.5f, 0.5f}, 120, 1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f)},
        {{-1, 0, 0, 0}, 360, 0, 1, 0},        // no axis to divide by
        {{1.0000001f, 0, 0, 0}, 0, 0, 1, 0},  // w a hair above 1 is no NaN
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.q[0] << " " << c.q[1] << " " << c.q[2] << " " << c.q[3]);
        expectOrientation(orientationFromQuaternion(c.q), c.angle, c.x, c.y, c.z);
    }
}

TEST(Orientation, FromEulerAnglesTurnsAboutXThenTheTurnedYThenZ)
{
    // The Euler angles go in as radians, while the orientation comes back in degrees: kPi about x
    // reads 180.
    float q[4];
    quaternionFromEuler({0, 0, 0}, q);
    expectOrientation(orientationFromQuaternion(q), 0, 0, 1, 0);
    quaternionFromEuler({kPi, 0, 0}, q);
    expectOrientation(orientationFromQuaternion(q), 180, 1, 0, 0);
    quaternionFromEuler({0, 0, kPi / 2}, q);
    expectOrientation(orientationFromQuaternion(q), 90, 0, 0, 1);
    // x by 90 degrees, then the body's y by 90 degrees: the product qx * qy.
    quaternionFromEuler({kPi / 2, kPi / 2, 0}, q);
    // The sign of the last part reveals the order of the product: qx * qy gives z = +0.5, whereas
    // qy * qx would give -0.5 with the other three unchanged.
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(q[c], 0.5f, 1e-6) << c;
}

// The inline sine and cosine of a load agree with the library to the last
// bits of a double over every quadrant, negative and large angles included;
// an angle beyond its exact reduction, or no number, goes to the library.
TEST(Orientation, SinCosDegreesMatchesTheLibrary)
{
    const double angles[] = {0,   30,    45,  45.0000001, 89.99999, 90,    135,    180,       225.5, 270,
                             315, 359.9, 360, -90,        -135,     -0.01, 720.25, 1e6 + 0.3, 1e10,  -1e12};
    for (double degrees : angles) {
        SCOPED_TRACE(degrees);
        double s, c;
        sinCosDegrees(degrees, s, c);
        // The library's own reduction of a rounded radian value is the looser of the two.
        const double radians = degrees * (std::numbers::pi / 180.0);
        // The error of a rounded radian value grows with its size, so the tolerance does too: 1e6
        // degrees are about 17453 radians, which allows about 7e-12. Small angles keep the floor
        // of 4e-16.
        const double tolerance = 4e-16 * std::max(1.0, std::abs(radians));
        EXPECT_NEAR(s, std::sin(radians), tolerance);
        EXPECT_NEAR(c, std::cos(radians), tolerance);
    }
    double s, c;
    sinCosDegrees(std::nan(""), s, c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
    // Quarter turns must come out exact. The library cannot do this from radians, since the cosine
    // of the rounded pi / 2 is about 6e-17.
    sinCosDegrees(90, s, c);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(c, 0.0);
}

TEST(FrameStore, ReservesFrameZeroAndGrowsOnWrite)
{
    auto store = FrameStore::create(3);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->frameCount(), 1);
    EXPECT_EQ(store->arrays(0).positions[2].x, 0.0f);
    float o[4] = {90, 0, 0, 1};
    // Writing to frame 300 of a store with one frame makes the count 301, so frames may be
    // skipped. The column, in contrast, is fixed at creation: with 3 particles only 0 to 2 exist.
    ASSERT_TRUE(store->setParticleState(300, 1, {1, 2, 3}, o, {4, 5, 6}, {7, 8, 9}));
    EXPECT_EQ(store->frameCount(), 301);
    FrameArrays a = store->arrays(300);
    EXPECT_EQ(a.positions[1].y, 2.0f);
    // Orientations are a flat float array with four values per particle, unlike the Vec3 arrays
    // beside it. Particle 1 starts at 4, and offset 3 is the last part of its axis.
    EXPECT_EQ(a.orientations[4 + 3], 1.0f);
    EXPECT_EQ(a.velocities[1].z, 6.0f);
    EXPECT_EQ(a.angularVelocities[1].x, 7.0f);
    EXPECT_EQ(a.positions[0].y, 0.0f);  // the rest of a new block is zero
    // Out of range reads frame 0.
    EXPECT_EQ(store->arrays(301).positions, store->arrays(0).positions);
    EXPECT_EQ(store->arrays(-1).positions, store->arrays(0).positions);
    EXPECT_FALSE(store->setParticleState(0, 3, {}, o, {}, {}));  // no such column
}

TEST(FrameStore, CreateReplacesTheCurrentStore)
{
    // g_frameStore follows the latest call, so the first pointer is not used again once the second
    // store exists.
    FrameStore* a = createFrameStore(2);
    ASSERT_EQ(g_frameStore, a);
    FrameStore* b = createFrameStore(5);
    EXPECT_EQ(g_frameStore, b);
    EXPECT_EQ(b->particleCount(), 5);
}

TEST(ParticleRecord, AppendsFramesAndAnswersOutOfRange)
{
    auto store = FrameStore::create(2);
    ParticleRecord r(store.get(), 0.01f, 1);
    float identity[4] = {1, 0, 0, 0};
    // Both append calls return the index of the frame they wrote. The record keeps its own frame
    // count, and vector() answers by that count.
    EXPECT_EQ(r.appendFrame({1, 1, 1}, identity, {2, 0, 0}, {0, 3, 0}), 0);
    EXPECT_EQ(r.appendFrameEuler({5, 0, 0}, {kPi, 0, 0}, {0, 0, 4}, {0, 0, 0}), 1);
    EXPECT_EQ(r.frames(), 2);
    EXPECT_EQ(r.position(1).x, 5.0f);
    expectOrientation(r.orientation(1), 180, 1, 0, 0);
    EXPECT_EQ(r.vector(0, kVelocity).x, 2.0f);
    EXPECT_EQ(r.vector(0, kAngularVelocity).y, 3.0f);
    EXPECT_EQ(r.vector(1, kPosition).x, 5.0f);
    // Beyond the particle's own frames, and unknown kinds: zero.
    EXPECT_EQ(r.vector(2, kVelocity).x, 0.0f);
    EXPECT_EQ(r.vector(0, 7).x, 0.0f);
    // Position beyond the stored frames reads frame 0.
    EXPECT_EQ(r.position(9).x, 1.0f);
    // The normal has no place in an append and is set afterwards. A position can only come from an
    // append, so the second call leaves x at 5.
    r.setVector(1, kNormal, {0, 1, 0});
    r.setVector(1, kPosition, {9, 9, 9});  // not settable
    EXPECT_EQ(r.vector(1, kNormal).y, 1.0f);
    EXPECT_EQ(r.position(1).x, 5.0f);
}

TEST(ParticleRecord, AppendRaisesTheDataMaxima)
{
    // The maxima are global and only rise while frames are appended, so what earlier tests left
    // must go first. They are magnitudes, each taken from whichever frame has the largest:
    // position 5 from (3, 4, 0) in the first, rotation 10 from (0, 6, 8) in the second.
    resetDataMaxima();
    auto store = FrameStore::create(1);
    ParticleRecord r(store.get(), 0.01f, 0);
    float identity[4] = {1, 0, 0, 0};
    r.appendFrame({3, 4, 0}, identity, {0, 0, -2}, {1, 0, 0});
    r.appendFrame({1, 0, 0}, identity, {0, 0, 1}, {0, 6, 8});
    EXPECT_FLOAT_EQ(dataMaxPosition, 5.0f);
    EXPECT_FLOAT_EQ(dataMaxVelocity, 2.0f);
    EXPECT_FLOAT_EQ(dataMaxRotVelocity, 10.0f);
}

// A system of particles at x = 0, 1, 2, ... in one frame.
struct RowSystem {
    // Must stay ahead of the system, which is constructed with a reference to it and is destroyed
    // before it.
    DataLock lock;
    ParticleSystem system{lock};

    explicit RowSystem(int n)
    {
        FrameStore* store = createFrameStore(n);
        ParticleRecords records(store, n, 0.01f);
        float identity[4] = {1, 0, 0, 0};
        for (int i = 0; i < n; ++i)
            records[i].appendFrame({float(i), 0, 0}, identity, {}, {});
        system.installParticles(std::move(records), store);
        system.appendFrameTime(0.25);
    }

    // One letter per particle: o for opaque, t for translucent, a dot for not drawn. It shows the
    // result of the last classifyParticles, which therefore has to run after marks, bounds and
    // options are set.
    std::string drawn()
    {
        std::string s;
        for (int i = 0; i < system.particleCount(); ++i)
            s += system.isDrawn(i) ? (system.isOpaque(i) ? 'o' : 't') : '.';
        return s;
    }
};

TEST(ParticleSystem, StartsEmptyWithDefaultOptions)
{
    DataLock lock;
    ParticleSystem s(lock);
    EXPECT_EQ(s.particleCount(), 0);
    EXPECT_EQ(s.frameCount(), 0);
    for (int n = 0; n < 18; ++n)
        EXPECT_EQ(s.getOption(n), (n == kUseTextures || n == kDrawParticles) ? 1 : 0) << n;
    EXPECT_DOUBLE_EQ(s.coneAngle, 60.0);
    EXPECT_DOUBLE_EQ(s.transparencyAlpha, 0.15);
}

TEST(ParticleSystem, OptionsClearTheCacheAndShaderModesExclude)
{
    RowSystem r(1);
    ParticleSystem& s = r.system;
    // The cache flag drops even for numbers that hold no option: 12 and 16 still read 0 after
    // being set to 1.
    for (int n : {0, 12, 16, -1}) {
        frameCacheValid = true;
        s.setOption(n, 1);
        EXPECT_FALSE(frameCacheValid) << n;
    }
    EXPECT_EQ(s.getOption(12), 0);
    EXPECT_EQ(s.getOption(16), 0);
    s.setOption(kSphereShader, 1);
    EXPECT_EQ(s.getOption(kSphereShader), 1);
    s.setOption(kSecondShader, 1);
    EXPECT_EQ(s.getOption(kSphereShader), 0);
    EXPECT_EQ(s.getOption(kSecondShader), 1);
    // This option is mirrored in a global. Switching it off again also leaves the global off for
    // the tests that follow.
    s.setOption(kDrawRotVectors, 1);
    EXPECT_TRUE(drawRotVectors);
    s.setOption(kDrawRotVectors, 0);
    EXPECT_FALSE(drawRotVectors);
}

TEST(ParticleSystem, ClassifiesByBoundsMarksAndTransparency)
{
    // Particles at x = 0..4; X bound [1, 3] (values on the bound are inside).
    struct Case {
        const char* name;
        bool bound, transparency, boundedTransparent;
        const char* expected;
    } cases[] = {
        {"no bounds", false, false, false, "ooooo"},
        {"x bound", true, false, false, ".ooo."},
        {"transparency", false, true, false, "ttttt"},
        {"bound and transparency", true, true, false, ".ttt."},
        {"bounded drawn translucent", true, true, true, "tooot"},
        {"bounded flag without transparency", true, false, true, ".ooo."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowSystem r(5);
        // The limits are set in every case, so the first row also shows that they count for
        // nothing until kBoundX is on. With both transparency flags the bound changes its meaning:
        // particles outside turn translucent instead of vanishing, and those inside become opaque,
        // which gives "tooot".
        r.system.setBound(0, 1.0);
        r.system.setBound(1, 3.0);
        r.system.setOption(kBoundX, c.bound);
        r.system.setOption(kTransparency, c.transparency);
        r.system.setOption(kBoundedTransparent, c.boundedTransparent);
        r.system.classifyParticles(0);
        EXPECT_EQ(r.drawn(), c.expected);
    }
}

TEST(ParticleSystem, MarksOverrideBoundsAndStayOpaque)
{
    RowSystem r(5);
    r.system.setBound(0, 1.0);
    r.system.setBound(1, 3.0);
    r.system.setOption(kBoundX, 1);
    r.system.setOption(kTransparency, 1);
    r.system.setMarkState(0, kMarked);  // outside, but marked: drawn opaque
    r.system.setMarkState(2, kHidden);  // inside, but hidden
    r.system.record(3).allowTransparency = false;
    r.system.classifyParticles(7);  // out of range: frame 0's positions
    // Particle 0 is marked, 1 is inside and translucent, 2 is hidden, 3 is inside but refuses
    // transparency, and 4 falls outside the bound.
    EXPECT_EQ(r.drawn(), "ot.o.");
    EXPECT_FALSE(r.system.isDrawn(-1));
    EXPECT_FALSE(r.system.isDrawn(5));
}

TEST(ParticleSystem, InvertAndClearMarks)
{
    RowSystem r(3);
    r.system.setMarkState(0, kMarked);
    r.system.setMarkState(1, kHidden);
    frameCacheValid = true;
    // Inverting twice does not restore hidden particles: hidden goes to unmarked and from there to
    // marked.
    r.system.invertMarks();
    EXPECT_FALSE(frameCacheValid);
    EXPECT_EQ(r.system.record(0).markState, kUnmarked);
    EXPECT_EQ(r.system.record(1).markState, kUnmarked);  // hidden becomes unmarked, not marked
    EXPECT_EQ(r.system.record(2).markState, kMarked);
    r.system.clearMarks();
    EXPECT_EQ(r.system.record(2).markState, kUnmarked);
    r.system.setMarkState(99, kMarked);  // ignored
}

TEST(ParticleSystem, ReportAfterResetAndWithVectorData)
{
    RowSystem r(2);
    // Comes after the system is built, because appending its particle at x = 1 has already raised
    // the position maximum.
    resetDataMaxima();
    dataMaxPosition = 2.5f;
    EXPECT_EQ(r.system.buildDataReport(),
              "2 particles\n1 frames\nMax position: 2.5\nMax trans. velocity mag: 0\nMax rot. velocity mag: 0\n");
    Vec3 p[2] = {}, v[2] = {};
    // Setting vector data for frame 2 alone makes the report count 3 frames.
    r.system.vectorField.setFrame(2, 2, p, v);
    EXPECT_NE(r.system.buildDataReport().find("mag: 0\n3 frames of vector data loaded."), std::string::npos);
    r.system.reset();
    // A reset system reports -1 particles, where a newly constructed one counts 0.
    EXPECT_EQ(r.system.buildDataReport().rfind("-1 particles\n0 frames\n", 0), 0u);
}

// The glyph lengths make the largest vector a tenth of the run's size.
TEST(ParticleSystem, AutoSetVectors)
{
    DataLock lock;
    ParticleSystem s(lock);
    resetDataMaxima();
    dataMaxFieldVector = 0;
    VectorSettings vectors, defaults;
    frameCacheValid = true;
    s.autoSetVectors(vectors, 2);  // nothing loaded: only the cache flag changes
    EXPECT_FALSE(frameCacheValid);
    EXPECT_EQ(vectors.transVelocityLength, defaults.transVelocityLength);
    EXPECT_EQ(vectors.maxVelocity, defaults.maxVelocity);

    dataMaxVelocity = 4;
    dataMaxRotVelocity = 10;
    dataMaxFieldVector = 0.5f;
    // A tenth of size 2 is 0.2, and each length is that divided by its maximum: 0.2 / 4 = 0.05,
    // 0.2 / 10 = 0.02 and 0.2 / 0.5 = 0.4. A maximum of 0 offers nothing to divide by, hence the
    // untouched defaults above.
    s.autoSetVectors(vectors, 2);
    EXPECT_DOUBLE_EQ(vectors.maxVelocity, 4);
    EXPECT_FLOAT_EQ(vectors.transVelocityLength, 0.05f);
    EXPECT_DOUBLE_EQ(vectors.maxRVelocity, 10);
    EXPECT_FLOAT_EQ(vectors.rotVelocityLength, 0.02f);
    EXPECT_DOUBLE_EQ(vectors.maxFieldVector, 0.5);
    EXPECT_FLOAT_EQ(vectors.fieldVelocityLength, 0.4f);
    dataMaxFieldVector = 0;
    resetDataMaxima();
}

TEST(ParticleSystem, WritesAFrameAsText)
{
    DataLock lock;
    ParticleSystem s(lock);
    std::ostringstream none;
    s.writeFrameText(0, none);
    EXPECT_EQ(none.str(), "");

    FrameStore* store = createFrameStore(2);
    ParticleRecords records(store, 2, 0.01f);
    float identity[4] = {1, 0, 0, 0}, turned[4] = {0, 0, 1, 0};
    records[0].appendFrame({0.5f, 1, -2}, identity, {1, 2, 3}, {4, 5, 6});
    records[1].appendFrame({1e-7f, 123456789.0f, 0}, turned, {0, 0, 0}, {0, 0, 0.25f});
    s.installParticles(std::move(records), store);
    s.appendFrameTime(1.5);
    s.setFrameCount(1);

    // The time follows a star and a tab; then each particle has a line of 13 numbers: position,
    // quaternion, velocity, angular velocity. The stream's default six digits apply, so 123456789
    // is written as 1.23457e+08 and loses precision.
    std::ostringstream out;
    s.writeFrameText(0, out);
    std::string text = out.str();
    // The turned particle's w is cos(90 degrees) in float: a tiny number.
    float w = static_cast<float>(std::cos(std::numbers::pi / 2));
    // Printed through a stream as well, so that the expected text has the same number format as
    // the output.
    std::ostringstream wText;
    wText << w;
    EXPECT_EQ(text,
              "*\t1.5\n0.5 1 -2 1 0 0 0 1 2 3 4 5 6\n1e-07 1.23457e+08 0 " + wText.str() + " 0 1 0 0 0 0 0 0 0.25\n");
    std::ostringstream past;
    s.writeFrameText(1, past);
    s.writeFrameText(-1, past);
    EXPECT_EQ(past.str(), "");
}

}  // namespace
