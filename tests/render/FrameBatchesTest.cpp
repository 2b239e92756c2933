// What a frame draws, decided without GL: routing, colours, glyphs, paths,
// depth order and the spray cone.

#include "render/FrameBatches.h"
#include "analysis/Gradient.h"
#include "analysis/PathFrames.h"
#include "data/ParticleSystem.h"
#include "render/RenderSettings.h"
#include "render/ShapeLibrary.h"
#include "render/SprayCone.h"
#include "render/VectorGlyphs.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// n particles at x = i in `frames` frames (y = frame), velocity (i, 0, 0).
struct Frames {
    DataLock lock;
    ParticleSystem system{lock};

    Frames(int n, int frames)
    {
        FrameStore* store = createFrameStore(n);
        ParticleRecords records(store, n, 0.01f);
        float identity[4] = {1, 0, 0, 0};
        for (int f = 0; f < frames; ++f)
            for (int i = 0; i < n; ++i)
                records[i].appendFrame({float(i), float(f), 0}, identity, {float(i), 0, 0}, {0, 0, 1});
        system.installParticles(std::move(records), store);
    }

    FrameBatches rebuild(int frame, int quality = 1)
    {
        system.classifyParticles(frame);
        FrameBatches b;
        b.rebuild(system, frame, quality);
        return b;
    }
};

class Batches : public testing::Test {
protected:
    void SetUp() override { saved_ = renderSettings; }
    void TearDown() override { renderSettings = saved_; }

private:
    RenderSettings saved_;
};

// The colour schemes need a table from the first particles drawn on.
TEST_F(Batches, FirstRebuildGivesAGradientWithoutATableSpectrum)
{
    const std::string spectrum = "4 0 0 0 1 0.33 0 1 0 0.66 1 1 0 1 1 0 0 ";
    Frames run(1, 1);
    Gradient& g = currentGradient();
    g.clear();
    run.rebuild(0);
    EXPECT_EQ(g.colourCount(), 2048);
    EXPECT_EQ(g.toText(), spectrum);
    EXPECT_NEAR(g.blue()[2047], 0.000755, 1e-6);

    // A gradient with a table is the user's choice: drawing leaves it alone.
    g.setPreset(GradientPreset::Greyscale);
    g.generate(7);
    run.rebuild(0);
    EXPECT_EQ(g.colourCount(), 7);
    EXPECT_EQ(g.stops().size(), 2u);

    // Stops read but not yet generated keep their own colours.
    g.fromText("2 0 1 0 0 1 0 1 0 ");
    run.rebuild(0);
    EXPECT_EQ(g.toText(), "2 0 1 0 0 1 0 1 0 ");
    EXPECT_EQ(g.colourCount(), 2048);
    EXPECT_EQ(g.red()[0], 1.0);
    EXPECT_EQ(g.green()[0], 0.0);

    // A file of no stops: Spectrum again.
    g.fromText("0 ");
    run.rebuild(0);
    EXPECT_EQ(g.toText(), spectrum);
    g.setPreset(GradientPreset::Spectrum);
}

TEST_F(Batches, RoutesByFlagsAndColoursByTheRule)
{
    Frames run(4, 1);
    ParticleSystem& s = run.system;
    s.setMarkState(0, kMarked);
    s.setMarkState(1, kHidden);
    s.record(2).setPatternColor(0, 1, 0);
    s.setOption(kTransparency, 1);
    FrameBatches b = run.rebuild(0);
    ASSERT_EQ(b.opaque.size(), 1u);  // the marked one: always opaque
    EXPECT_EQ(b.opaque[0].index, 0);
    EXPECT_EQ(b.opaque[0].color.z, 1.0f);       // mark colour magenta
    ASSERT_EQ(b.transparent.size(), 2u);        // 2 and 3; 1 is hidden
    EXPECT_EQ(b.transparent[0].color.y, 1.0f);  // pattern colour
    EXPECT_EQ(b.transparent[1].color.x, 1.0f);  // white
    EXPECT_EQ(b.transparent[1].color.z, 1.0f);

    s.setOption(kDrawParticles, 0);
    b = run.rebuild(0);
    EXPECT_TRUE(b.opaque.empty());
    EXPECT_TRUE(b.transparent.empty());
}

TEST_F(Batches, VelocitySchemeUsesTheGradient)
{
    Frames run(3, 1);
    currentGradient().setPreset(GradientPreset::Greyscale);
    renderSettings.vectors.maxVelocity = 2.0;
    run.system.setColorScheme(2);
    FrameBatches b = run.rebuild(0);
    ASSERT_EQ(b.opaque.size(), 3u);
    EXPECT_NEAR(b.opaque[0].color.x, 0.0f, 1e-3);
    EXPECT_NEAR(b.opaque[1].color.x, 0.5f, 1e-3);
    EXPECT_NEAR(b.opaque[2].color.x, 1.0f, 1e-3);
    currentGradient().setPreset(GradientPreset::Spectrum);
}

TEST_F(Batches, GlyphShapes)
{
    renderSettings.vectors.transVelocityLength = 1.0f;
    renderSettings.vectors.rotVelocityLength = 1.0f;
    struct Case {
        int kind;
        Vec3 v;
        std::size_t vertices;
    } cases[] = {{kGlyphVelocity, {1, 0, 0}, 6},
                 {kGlyphAngularVelocity, {1, 0, 0}, 10},
                 {kGlyphNormal, {0, 1, 0}, 4},
                 {kGlyphField, {0, 0, 2}, 6}};
    for (const Case& c : cases) {
        LineVertices out(100);
        addVectorGlyph(out, c.kind, {1, 1, 1}, c.v);
        EXPECT_EQ(out.size(), c.vertices) << c.kind;
    }
    // Parallel to z: the head opens in y.
    LineVertices up(100);
    addVectorGlyph(up, kGlyphVelocity, {0, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(up.vertices()[2].position.y, 0.05f, 1e-6);  // wing W1
    EXPECT_NEAR(up.vertices()[2].position.z, 0.925f, 1e-6);
    EXPECT_EQ(up.vertices()[2].position.x, 0.0f);
    // A zero vector collapses to its point; normals are black.
    LineVertices zero(100);
    addVectorGlyph(zero, kGlyphNormal, {2, 3, 4}, {0, 0, 0});
    for (const LineVertex& v : zero.vertices()) {
        EXPECT_EQ(v.position.x, 2.0f);
        EXPECT_EQ(v.rgba[0] + v.rgba[1] + v.rgba[2], 0);
    }
}

TEST_F(Batches, PathsGoBackToTheFirstFrameAndFade)
{
    Frames run(2, 5);
    run.system.setMarkState(1, kMarked);
    renderSettings.pathLength = 25;
    FrameBatches b = run.rebuild(3);
    EXPECT_EQ(b.tracked, 1);
    ASSERT_EQ(b.paths.size(), 6u);  // three segments back to frame 0
    EXPECT_EQ(b.paths.vertices()[5].position.y, 0.0f);
    EXPECT_EQ(b.paths.vertices()[5].rgba[3], 255);  // no fading below Very High

    renderSettings.pathLength = 3;
    b = run.rebuild(4, 3);
    ASSERT_EQ(b.paths.size(), 6u);
    EXPECT_EQ(b.paths.vertices()[0].rgba[3], 255);
    EXPECT_EQ(b.paths.vertices()[5].rgba[3], 0);    // the oldest fades out
    EXPECT_EQ(b.paths.vertices()[5].rgba[1], 255);  // pathColor2 (0, 1, 1)
    EXPECT_EQ(b.paths.vertices()[5].rgba[2], 255);

    renderSettings.pathLength = 0;
    EXPECT_EQ(run.rebuild(4).paths.size(), 0u);
    EXPECT_EQ(run.rebuild(0).paths.size(), 0u);
}

TEST_F(Batches, VectorsFollowTheOptions)
{
    Frames run(3, 1);
    run.system.setOption(kDrawTransVectors, 1);
    EXPECT_EQ(run.rebuild(0).vectors.size(), 18u);
    run.system.setOption(kDrawRotVectors, 1);
    renderSettings.drawNormals = true;
    EXPECT_EQ(run.rebuild(0).vectors.size(), 3u * (6 + 10 + 4));
}

TEST(DepthSort, FarthestFirst)
{
    std::vector<InstanceEntry> e(3);
    e[0].position = {0, 0, -1};
    e[1].position = {0, 0, -5};
    e[2].position = {0, 0, -3};
    for (int i = 0; i < 3; ++i)
        e[i].index = i;
    sortByDepth(e, {0, 0, 0}, {0, 0, -1});
    EXPECT_EQ(e[0].index, 1);
    EXPECT_EQ(e[1].index, 2);
    EXPECT_EQ(e[2].index, 0);
}

TEST(SprayCone, RimLiesOnTheDrum)
{
    // Apex above the drum axis, looking down at the origin; 60 degrees open.
    auto fan = sprayConeFan({0, 0.1f, 0}, {0, -0.1f, 0}, 60, 0.3f, 0);
    ASSERT_EQ(fan.size(), 1u + 17u);
    EXPECT_EQ(fan[0].position.y, 0.1f);
    for (std::size_t i = 1; i < fan.size(); ++i) {
        const Vec3& p = fan[i].position;
        EXPECT_NEAR(p.x * p.x + p.y * p.y, 0.09f, 1e-4) << i;
        EXPECT_NEAR(length(fan[i].normal), 1.0, 1e-5);
    }
}

}  // namespace

namespace {

bool sameColor(const Vec3& a, const Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Three particles that come and go: 0 in every frame, 1 only in frames 1
// and 2, 2 only in frame 0; radii given, types 1 and 2.
struct ComingAndGoing {
    DataLock lock;
    ParticleSystem system{lock};

    ComingAndGoing()
    {
        FrameStore* store = createFrameStore(3, true);
        ParticleRecords records(store, 3, 0.25f);
        for (int f = 0; f < 4; ++f) {
            store->addFrame(f);
            FrameArrays a = store->arrays(f);
            for (int i = 0; i < 3; ++i) {
                a.positions[i] = {float(i), float(f), 0};
                a.present[i] = i == 0 || (i == 1 && (f == 1 || f == 2)) || (i == 2 && f == 0);
                records[i].frameCount = f + 1;
                records[i].type = 1 + i % 2;
            }
        }
        system.installParticles(std::move(records), store);
        system.setRadiiGiven(true);
    }
};

TEST_F(Batches, ParticlesAreDrawnAndTrackedOnlyInTheFramesThatHoldThem)
{
    ComingAndGoing run;
    for (int i = 0; i < 3; ++i)
        run.system.setMarkState(i, kMarked);
    renderSettings.pathLength = 10;
    for (int frame : {0, 2, 3}) {
        SCOPED_TRACE(frame);
        run.system.classifyParticles(frame);
        FrameBatches b;
        b.rebuild(run.system, frame, 1);
        EXPECT_EQ(b.tracked, frame == 0 ? 2 : frame == 2 ? 2 : 1);
    }
    // Particle 1's path at frame 2 reaches back to frame 1 only: one segment.
    LineVertices path;
    path.setCapacity(64);
    addPath(path, run.system.record(1), 2, 1);
    EXPECT_EQ(path.size(), 2u);
    path.clear();
    addPath(path, run.system.record(0), 2, 1);
    EXPECT_EQ(path.size(), 4u);
}

// Paths of a run streamed from disk come from the positions gathered: the
// same lines as from the store, cut short where a frame is not gathered yet.
TEST_F(Batches, GatheredPathsAreTheStoresUpToAFrameNotGathered)
{
    ComingAndGoing run;
    renderSettings.pathLength = 10;
    PathFrames gathered;
    gathered.follow({0, 1});
    for (int f : {2, 1, 0})
        gathered.add(f, PathFrames::pointsOf(gathered.particles(), run.system.frameStore()->arrays(f)));
    auto positions = [](const LineVertices& path) {
        std::vector<float> p;
        for (const LineVertex& v : path.vertices())
            p.insert(p.end(), {v.position.x, v.position.y, v.position.z, float(v.rgba[0]), float(v.rgba[3])});
        return p;
    };
    struct Case {
        int particle, frame, keptFrom;
        std::size_t vertices;
    };
    // Particle 1 is absent before frame 1; frames below keptFrom are forgotten.
    for (const Case c : {Case{0, 3, 0, 6}, Case{1, 2, 0, 2}, Case{0, 3, 2, 2}, Case{0, 3, 3, 0}}) {
        SCOPED_TRACE("particle " + std::to_string(c.particle) + " from frame " + std::to_string(c.keptFrom));
        gathered.keep(c.keptFrom, 3);
        LineVertices fromStore(64), fromGathered(64);
        addPath(fromStore, run.system.record(c.particle), c.frame, 3);
        addPath(fromGathered, run.system.record(c.particle), c.frame, 3, gathered);
        EXPECT_EQ(fromGathered.size(), c.vertices);
        std::vector<float> expected = positions(fromStore);
        expected.resize(std::min(expected.size(), 5 * c.vertices));
        EXPECT_EQ(positions(fromGathered), expected);
    }
}

TEST_F(Batches, RadiiGivenDrawUntypedParticlesAsScaledSpheresInTheirTypeColours)
{
    ComingAndGoing run;
    const int savedSpheres = radiusSphereLists, savedCrosses = markerCrossLists;
    radiusSphereLists = 40;
    markerCrossLists = 10;
    for (int i = 0; i < 3; ++i)
        run.system.record(i).setShapeLists(markerCrossLists);
    run.system.classifyParticles(0);
    FrameBatches b;
    b.rebuild(run.system, 0, 1);
    radiusSphereLists = savedSpheres;
    markerCrossLists = savedCrosses;
    ASSERT_EQ(b.opaque.size(), 2u);
    EXPECT_EQ(b.opaque[0].listBase, 40);
    EXPECT_FLOAT_EQ(b.opaque[0].scale, 0.25f);
    EXPECT_EQ(b.crosses.count(), 0u);
    EXPECT_TRUE(sameColor(b.opaque[0].color, typeColor(1)));
    EXPECT_TRUE(sameColor(b.opaque[1].color, typeColor(1)));
    EXPECT_FALSE(sameColor(typeColor(1), typeColor(2)));
    // A colour scheme chosen takes over from the type colours.
    run.system.setColorScheme(4);
    b.rebuild(run.system, 0, 1);
    EXPECT_FALSE(sameColor(b.opaque[0].color, typeColor(1)));
    // Without radii from the file, they stay marker crosses.
    run.system.setRadiiGiven(false);
    radiusSphereLists = 40;
    markerCrossLists = 10;
    b.rebuild(run.system, 0, 1);
    radiusSphereLists = savedSpheres;
    markerCrossLists = savedCrosses;
    EXPECT_EQ(b.opaque.size(), 0u);
    EXPECT_EQ(b.crosses.count(), 2u);
}

}  // namespace
