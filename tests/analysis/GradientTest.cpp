/*
 * Pins down how a list of colour stops becomes a table of colours and how a value is looked up in
 * it. The tests add stops or load a preset, call generate with a number of entries, and compare
 * the table with values worked out by hand. Adding or removing a stop leaves the table as it was,
 * so generate has to follow, while a preset builds its 2048 entries itself. The preset test also
 * uses the shared flag frameCacheValid, which setPreset clears.
 */
#include "analysis/Gradient.h"
#include "data/ParticleSystem.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Rgb {
    double red, green, blue;
};

Rgb entry(const Gradient& g, int i)
{
    return {g.red()[i], g.green()[i], g.blue()[i]};
}

// The default tolerance absorbs the rounding that builds up in a running sum; 0 asks for the exact
// value, as for entries copied from a stop.
void expectEntry(const Gradient& g, int i, const Rgb& want, double tolerance = 1e-12)
{
    SCOPED_TRACE(testing::Message() << "entry " << i);
    Rgb got = entry(g, i);
    EXPECT_NEAR(got.red, want.red, tolerance);
    EXPECT_NEAR(got.green, want.green, tolerance);
    EXPECT_NEAR(got.blue, want.blue, tolerance);
}

// A NaN fails both comparisons and so is caught as well. ASSERT_TRUE leaves this helper at the
// first bad entry, not the test that called it.
void expectTableInUnitRange(const Gradient& g)
{
    for (int i = 0; i < g.colourCount(); ++i) {
        for (double c : {g.red()[i], g.green()[i], g.blue()[i]})
            ASSERT_TRUE(c >= 0.0 && c <= 1.0) << "entry " << i << " has " << c;
    }
}

std::vector<int> ids(const Gradient& g)
{
    std::vector<int> out;
    for (const GradientStop& s : g.stops())
        out.push_back(s.id);
    return out;
}

std::vector<double> positions(const Gradient& g)
{
    std::vector<double> out;
    for (const GradientStop& s : g.stops())
        out.push_back(s.position);
    return out;
}

TEST(Gradient, StartsEmptyWithoutATable)
{
    Gradient g;
    EXPECT_TRUE(g.stops().empty());
    EXPECT_EQ(g.colourCount(), 0);
    EXPECT_EQ(g.step(), 1.0);
    EXPECT_EQ(g.nextId(), 0);
}

TEST(Gradient, AddStopKeepsPositionOrderAndEqualsInOrderOfAddition)
{
    Gradient g;
    EXPECT_EQ(g.addStop(0.5, 1, 0, 0), 0);
    EXPECT_EQ(g.addStop(0.1, 0, 1, 0), 1);
    EXPECT_EQ(g.addStop(0.5, 0, 0, 1), 2);
    EXPECT_EQ(g.addStop(0.5, 1, 1, 1), 3);
    EXPECT_EQ(g.addStop(0.9, 0, 0, 0), 4);
    EXPECT_EQ(positions(g), (std::vector<double>{0.1, 0.5, 0.5, 0.5, 0.9}));
    EXPECT_EQ(ids(g), (std::vector<int>{1, 0, 2, 3, 4}));
    EXPECT_EQ(g.colourCount(), 0);  // adding does not generate
}

TEST(Gradient, RemoveStopReturnsTheStopOrZerosWhenMissing)
{
    Gradient g;
    g.addStop(0.25, 0.5f, 0.75f, 1.0f);
    g.addStop(0.5, 0, 0, 0);
    g.generate(3);
    GradientStop removed = g.removeStop(0);
    EXPECT_EQ(removed.id, 0);
    EXPECT_EQ(removed.position, 0.25);
    EXPECT_EQ(removed.red, 0.5);
    EXPECT_EQ(removed.green, 0.75);
    EXPECT_EQ(removed.blue, 1.0);
    EXPECT_EQ(ids(g), std::vector<int>{1});

    // Id 0 has just been removed and 7 was not given out. The zeroed result has id 0, which is
    // also a valid id, so the id alone does not tell a miss.
    for (int missing : {0, 7, -1}) {
        GradientStop none = g.removeStop(missing);
        EXPECT_EQ(none.id, 0) << missing;
        EXPECT_EQ(none.position, 0.0) << missing;
        EXPECT_EQ(none.red + none.green + none.blue, 0.0) << missing;
    }
    EXPECT_EQ(ids(g), std::vector<int>{1});
    EXPECT_EQ(g.colourCount(), 3);  // removing does not regenerate
    EXPECT_EQ(g.nextId(), 2);       // ids are not reused
}

TEST(Gradient, ClearDropsStopsTableAndIds)
{
    Gradient g;
    g.setPreset(GradientPreset::Thermal);
    g.clear();
    EXPECT_TRUE(g.stops().empty());
    EXPECT_EQ(g.colourCount(), 0);
    EXPECT_TRUE(g.red().empty());
    EXPECT_EQ(g.nextId(), 0);
    EXPECT_EQ(g.addStop(0.5, 0, 0, 0), 0);
}

// The table starts from the first stop's colour. An entry i whose position i * step lies at or
// after one stop and before the next adds (difference of colour) * step / (distance of the stops)
// to the entry before. With five entries step is 0.25, so greyscale adds 0.25 up to entry 3; entry
// 4 sits on the last stop and repeats 0.75.
TEST(Gradient, TableIsBuiltIncrementally)
{
    struct GreyStop {
        double position, grey;
    };
    struct Case {
        const char* name;
        std::vector<GreyStop> stops;
        std::vector<double> greys;
    } cases[] = {
        {"greyscale reaches the last stop at the fourth entry", {{0, 0}, {1, 1}}, {0, 0.25, 0.5, 0.75, 0.75}},
        {"entries below the first stop take its colour",
         {{0.2, 1}, {1, 0}},
         {1, 1, 0.875, 0.75, 0.625, 0.5, 0.375, 0.25, 0.125, 0, 0}},
        {"the last stop's colour is never reached", {{0.6, 1}, {1, 0}}, {1, 1, 1, 0.375, 0.375}},
        {"a stop closer than a step overshoots, clamped, and stays off", {{0, 0}, {0.1, 1}, {1, 0}}, {0, 1, 1, 1, 1}},
    };
    // In the last case entry 1 adds 1 * 0.25 / 0.1 = 2.5 and is stored as 1. The running value
    // itself is not clamped: it then falls by 0.25 / 0.9 = 0.28 an entry, to 2.22, 1.94 and so on,
    // still above 1. Clamping the sum too would give 0.72 at entry 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gradient g;
        for (const GreyStop& s : c.stops)
            g.addStop(s.position, float(s.grey), float(s.grey), float(s.grey));
        g.generate(static_cast<int>(c.greys.size()));
        ASSERT_EQ(g.colourCount(), static_cast<int>(c.greys.size()));
        for (int i = 0; i < g.colourCount(); ++i)
            expectEntry(g, i, {c.greys[i], c.greys[i], c.greys[i]});
    }
}

TEST(Gradient, SpectrumKeepsHalfABlueIncrementToTheEnd)
{
    Gradient g;
    g.setPreset(GradientPreset::Spectrum);
    ASSERT_EQ(g.colourCount(), 2048);
    EXPECT_DOUBLE_EQ(g.step(), 1.0 / 2047);
    expectEntry(g, 0, {0, 0, 1}, 0);
    // 0.33 * 2047 = 675.51 steps: 675 decrements leave 0.51 / 675.51 of blue.
    expectEntry(g, 2047, {1, 0, 0.51 / 675.51}, 1e-9);
    EXPECT_NEAR(g.blue()[2047], 0.000755, 1e-6);
    expectTableInUnitRange(g);
}

TEST(Gradient, CoincidentStopsMakeAHardEdgeWithoutNaN)
{
    Gradient g;
    g.addStop(0.0, 0, 0, 0);
    g.addStop(0.5, 1, 0, 0);
    g.addStop(0.5, 0, 0, 1);
    g.addStop(1.0, 0, 0, 1);
    // With step 0.25 entry 2 falls exactly on the double stop. Adding another 0.5 would give full
    // red there; the expected blue shows that the running colour is set afresh from the later
    // stop.
    g.generate(5);
    const Rgb want[] = {{0, 0, 0}, {0.5, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    for (int i = 0; i < 5; ++i)
        expectEntry(g, i, want[i]);

    // Two stops at 0 with equal components would divide 0 by 0 at once.
    Gradient h;
    h.addStop(0.0, 0, 0, 0);
    h.addStop(0.0, 0, 0, 0);
    h.addStop(1.0, 1, 1, 1);
    h.generate(2048);
    expectTableInUnitRange(h);
    EXPECT_GT(h.red()[2047], 0.99);
}

TEST(Gradient, TableStaysInUnitRangeWhenComponentsOverflow)
{
    // Increments of -inf then +inf would leave NaN in the running colour.
    Gradient g;
    // The difference -1e308 - 1e308 = -2e308 is beyond a double's largest value of about 1.8e308.
    g.fromText("3 0 1e308 0 0 0.5 -1e308 0 0 1 1e308 0 0 ");
    ASSERT_EQ(g.stops().size(), 3u);
    g.generate(5);
    expectTableInUnitRange(g);
}

TEST(Gradient, SizesOfTable)
{
    Gradient g;
    g.addStop(0.0, 0.25f, 0.5f, 0.75f);
    g.addStop(1.0, 1, 1, 1);

    g.generate(1);  // a single entry: the first stop, with an infinite step
    EXPECT_EQ(g.colourCount(), 1);
    EXPECT_TRUE(std::isinf(g.step()));
    expectEntry(g, 0, {0.25, 0.5, 0.75}, 0);
    for (double v : {0.0, 0.5, 1.0, -1.0}) {
        Vec3 c = g.lookup(v);
        EXPECT_EQ(c.x, 0.25f) << v;
        EXPECT_EQ(c.z, 0.75f) << v;
    }

    g.generate(3);
    g.generate(0);  // no table at all, rather than one of no entries
    EXPECT_EQ(g.colourCount(), 0);
    EXPECT_TRUE(g.red().empty());
    EXPECT_EQ(g.step(), 1.0);
    g.generate(-4);
    EXPECT_EQ(g.colourCount(), 0);
}

TEST(Gradient, WithoutStopsGeneratesWhiteAndWithoutATableLooksUpWhite)
{
    Gradient g;
    Vec3 c = g.lookup(0.5);
    EXPECT_EQ(c.x + c.y + c.z, 3.0f);
    for (int n : {1, 2, 100}) {
        g.generate(n);
        ASSERT_EQ(g.colourCount(), n);
        for (int i = 0; i < n; ++i)
            expectEntry(g, i, {1, 1, 1}, 0);
    }
    c = g.lookup(0.3);
    EXPECT_EQ(c.x + c.y + c.z, 3.0f);
}

TEST(Gradient, LookupTruncatesAndClampsTheIndex)
{
    Gradient g;
    g.setPreset(GradientPreset::Greyscale);
    g.generate(5);  // 0, .25, .5, .75, .75
    struct Case {
        double value;
        float grey;
    } cases[] = {
        {0.0, 0.0f},  {-0.3, 0.0f}, {0.24, 0.0f},   {0.26, 0.25f},  {0.5, 0.5f},          {0.99, 0.75f},
        {1.0, 0.75f}, {5.0, 0.75f}, {1e300, 0.75f}, {-1e300, 0.0f}, {std::nan(""), 0.0f},  // a NaN quantity must not index anywhere
    };
    // With step 0.25, 0.24 is 0.96 steps and truncates to entry 0, while 0.26 is 1.04 steps and
    // gives entry 1. Values far outside the int range have to be clamped before a conversion to
    // int, which C++ leaves undefined for them.
    for (const Case& c : cases) {
        Vec3 got = g.lookup(c.value);
        EXPECT_EQ(got.x, c.grey) << c.value;
        EXPECT_EQ(got.y, c.grey) << c.value;
        EXPECT_EQ(got.z, c.grey) << c.value;
    }
}

TEST(Gradient, PresetsReplaceStopsAndInvalidateTheFrameCache)
{
    struct Case {
        GradientPreset preset;
        std::vector<double> positions;
        Rgb first, last;
    } cases[] = {
        {GradientPreset::Spectrum, {0, 0.33, 0.66, 1}, {0, 0, 1}, {1, 0, 0.000755}},
        {GradientPreset::Greyscale, {0, 1}, {0, 0, 0}, {1, 1, 1}},
        {GradientPreset::Thermal, {0, 0.33, 0.66, 1}, {0, 0, 0}, {1, 1, 1}},
    };
    Gradient g;
    g.addStop(0.5, 0.5f, 0.5f, 0.5f);
    // One gradient goes through the cases, so a stop or id left over from the preset before would
    // show in positions and nextId.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        // Set first so that the check below sees setPreset clear it.
        frameCacheValid = true;
        g.setPreset(c.preset);
        EXPECT_FALSE(frameCacheValid);
        EXPECT_EQ(positions(g), c.positions);
        EXPECT_EQ(g.nextId(), static_cast<int>(c.positions.size()));
        EXPECT_EQ(g.colourCount(), 2048);
        expectEntry(g, 0, c.first, 0);
        // Greyscale ends one increment short, at about 2046 / 2047 = 0.9995, which the tolerance
        // of 1e-3 allows for.
        expectEntry(g, 2047, c.last, 1e-3);
        expectTableInUnitRange(g);
    }
}

}  // namespace
