// Particle descriptors: parsing, building types, applying them to a run.

#include "scene/DescriptorReader.h"
#include "data/SurfaceMap.h"
#include "data/TestFiles.h"
#include "render/SetAllToSpheres.h"
#include "render/ShapeLibrary.h"
#include "scene/SceneControls.h"

#include <chrono>
#include <climits>

namespace {

// Records what a descriptor asked of the camera and the view.
struct Controls : SceneControls {
    // Grows over successive parses, so a test that compares it after each of several parses has to
    // clear it in between.
    std::string calls;
    void viewAlongAxis(int axis, int rate) override
    {
        calls += "axis " + std::to_string(axis) + " rate " + std::to_string(rate) + "; ";
    }
    void setProjection(int p) override { calls += "projection " + std::to_string(p) + "; "; }
    void setDrawAxes(bool on) override { calls += on ? "axes on; " : "axes off; "; }
    void addMarkedParticle(int n) override { calls += "mark " + std::to_string(n) + "; "; }
};

// A run of n particles with a shape library, and one descriptor parse.
class Descriptor : public testing::Test {
protected:
    // A failed ASSERT returns from this helper alone; the calling test carries on.
    void loadParticles(int n) { ASSERT_TRUE(runLoad(data, dir.write("run.dat", runText(2, n)))) << data.failure; }

    bool parse(const std::string& xml, const std::string& name = "scene.xml")
    {
        // Each parse gets a new reader, so its failure text and type count belong to that parse.
        // The data, the library and the controls are kept, which lets a test see what a second
        // descriptor does to the state left by the first.
        reader = std::make_unique<DescriptorReader>(data.lock);
        bool ok = reader->parseDescriptor(data.system, controls, &library, dir.write(name, xml));
        // The reader can still be at work after parseDescriptor has returned, so this waits for
        // its finished flag. The deadline turns a reader that hangs into a failed test, and the
        // steady clock keeps it independent of changes to the system time.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!reader->finished && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns bool.
        EXPECT_TRUE(reader->finished);
        return ok;
    }

    const ParticleRecord& particle(int i) { return data.system.record(i); }

    TempDir dir;
    Loaded data;
    ShapeLibrary library;
    Controls controls;
    // Declared last and so destroyed first, while the data whose lock it was given still exists.
    std::unique_ptr<DescriptorReader> reader;
};

// Two types of 500 particles each, used with a run of 1200, so that 200 particles lie past the
// last type.
const char* kExample = R"(<scene>
  <camera><ortho>FALSE</ortho><direction>Z</direction></camera>
  <axes>TRUE</axes>
  <mark>12</mark>
  <particleset>
    <particle count="500" r="1" g="0" b="0" transparent="false">
      <sphere><radius>0.5</radius></sphere>
    </particle>
    <particle count="500" inverted="false" quality="1">
      <cylinder><radius>0.25</radius><length>1</length>
        <orientation><q0>1</q0><q1>0</q1><q2>0</q2><q3>0</q3></orientation>
      </cylinder>
    </particle>
  </particleset>
  <static><objfile><filename>drum.obj</filename><scale>2</scale></objfile></static>
</scene>
)";

TEST_F(Descriptor, TheExampleDocument)
{
    loadParticles(1200);
    ASSERT_TRUE(parse(kExample)) << reader->failure();
    // The sphere, the cylinder and the static object each count as a type.
    EXPECT_EQ(reader->typesBuilt(), 3);
    // Particles 499 and 500 sit on either side of the border between the two types, where a range
    // that is off by one would show.
    const ParticleRecord &first = particle(0), &red = particle(499), &cylinder = particle(500),
                         &beyond = particle(1199);
    EXPECT_EQ(red.radius, 0.5f);
    EXPECT_TRUE(red.hasPatternColor);
    EXPECT_EQ(red.currentColor.x, 1.0f);
    EXPECT_FALSE(red.allowTransparency);
    EXPECT_TRUE(red.sphereLike);
    // Particles of one type share the same lists, so comparing the lists tells whether two
    // particles have the same type.
    EXPECT_EQ(first.shapeLists, red.shapeLists);
    EXPECT_NE(cylinder.shapeLists, red.shapeLists);
    EXPECT_FALSE(cylinder.sphereLike);
    EXPECT_FALSE(cylinder.hasPatternColor);
    EXPECT_TRUE(cylinder.allowTransparency);
    EXPECT_EQ(beyond.shapeLists, cylinder.shapeLists);  // past the last type: the last type
    EXPECT_EQ(particle(12).markState, kMarked);
    // The calls do not follow the document, which gives ortho before direction and axes before
    // mark. Z is axis 2, and the rate of 30 is passed although the descriptor names none.
    EXPECT_EQ(controls.calls, "axis 2 rate 30; projection 0; mark 12; axes on; ");
    EXPECT_EQ(data.system.staticObject().markState, kUnmarked);
    EXPECT_EQ(data.system.staticObject().shapeLists, library.staticLists());
}

TEST_F(Descriptor, TypeRangesFollowTheCounts)
{
    // Count 3 covers particles 0 to 2, count 0 is raised to one and covers 3, the missing count
    // covers 4, and count 2 covers 5 and 6. Particle 7 is past the end and takes the last type.
    loadParticles(8);
    ASSERT_TRUE(parse("<particleset>"
                      "<particle count='3'><sphere><radius>1</radius></sphere></particle>"
                      "<particle count='0'><sphere><radius>2</radius></sphere></particle>"  // below 1 counts 1
                      "<particle><sphere><radius>3</radius></sphere></particle>"            // no count: one
                      "<particle count='2'><sphere><radius>4</radius></sphere></particle>"
                      "</particleset>"));
    std::string radii;
    for (int i = 0; i < 8; ++i)
        radii += std::to_string(static_cast<int>(particle(i).radius));
    // One digit for each particle, its radius cut to an int.
    EXPECT_EQ(radii, "11123444");
}

TEST_F(Descriptor, CountsBeyondTheIntRangeTogetherStopAtItsTop)
{
    loadParticles(2);
    // The types would start at 0, 1e9, 2e9 and 3e9. The last start is above INT_MAX (2147483647)
    // and is held there instead of wrapping to a negative number. The count is also written with
    // an exponent, which has to be read as a number.
    const std::string huge = "<particle count='1e9'><sphere><radius>1</radius></sphere></particle>";
    ASSERT_TRUE(parse("<particleset>" + huge + huge + huge + huge + "</particleset>"));
    ASSERT_EQ(reader->types().size(), 4u);
    EXPECT_EQ(reader->types()[2].first, 2000000000);
    EXPECT_EQ(reader->types()[3].first, INT_MAX);
    EXPECT_EQ(particle(1).radius, 1.0f);
}

TEST_F(Descriptor, SceneValuesAreExactAndOnlyInsideAScene)
{
    loadParticles(3);
    // The spaces round TRUE keep it from matching, so the first case makes no projection call, and
    // W is no axis, so the second makes no axis call. Neither makes the parse fail. Mark 77
    // reaches the controls even though the run has three particles.
    struct Case {
        const char* xml;
        const char* calls;
    } cases[] = {
        {"<scene><ortho> TRUE </ortho><axes>false</axes><direction>y</direction></scene>",
         "axis 1 rate 30; axes off; "},
        {"<scene><camera><ortho>true</ortho><direction>W</direction></camera></scene>", "projection 1; "},
        {"<doc><mark>1</mark><axes>TRUE</axes></doc>", ""},  // no scene element: read, not applied
        {"<scene><mark>2</mark><mark>77</mark></scene>", "mark 2; mark 77; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // The log would otherwise still hold the calls of the cases before.
        controls.calls.clear();
        ASSERT_TRUE(parse(c.xml));
        EXPECT_EQ(controls.calls, c.calls);
    }
    EXPECT_EQ(particle(2).markState, kMarked);
    // Asked for by the document without a scene, so the mark was not applied.
    EXPECT_EQ(particle(1).markState, kUnmarked);
}

TEST_F(Descriptor, NamesAreCaseSensitiveAndBadNumbersReadZero)
{
    loadParticles(2);
    // Differently written names are passed over without an error: Particle is no type, and Sphere
    // leaves its particle without a shape. The parse itself succeeds.
    ASSERT_TRUE(parse("<doc><Particle count='2'><sphere><radius>5</radius></sphere></Particle>"
                      "<particle count='x'><Sphere><radius>5</radius></Sphere></particle></doc>"));
    EXPECT_EQ(reader->typesBuilt(), 0);  // the one "particle" has no known shape
    ASSERT_TRUE(parse("<particle count='2'><sphere><radius>abc</radius></sphere></particle>"));
    // The type is still built and applied, with abc read as a radius of 0.
    EXPECT_EQ(particle(1).radius, 0.0f);
}

TEST_F(Descriptor, StaticObjectIsHiddenByADescriptorWithoutOne)
{
    loadParticles(2);
    // Green alone is set, so the y component of the colour shows that the static element's own
    // attributes were read.
    ASSERT_TRUE(parse("<static r='0' g='1' b='0'><sphere><radius>2</radius></sphere></static>"));
    EXPECT_EQ(data.system.staticObject().markState, kUnmarked);
    EXPECT_TRUE(data.system.staticObject().hasPatternColor);
    EXPECT_EQ(data.system.staticObject().currentColor.y, 1.0f);
    // The same system is used again, so the static object of the first descriptor is still there
    // to be hidden.
    ASSERT_TRUE(parse("<particle><sphere/></particle>"));
    EXPECT_EQ(data.system.staticObject().markState, kHidden);
}

TEST_F(Descriptor, BadDocumentsFailAndKeepCompletedTypes)
{
    loadParticles(2);
    // The first particle is closed before the mismatched end tag, so its type is complete and
    // stays in the library. The second is still open when parsing stops and adds nothing.
    EXPECT_FALSE(parse("<particleset><particle><sphere><radius>1</radius></sphere></particle><particle>"
                       "<sphere></particleset>"));
    EXPECT_NE(reader->failure().find("not a valid descriptor"), std::string::npos) << reader->failure();
    EXPECT_NE(reader->failure().find("line 1"), std::string::npos);
    EXPECT_EQ(reader->typesBuilt(), 1);
    EXPECT_EQ(library.rows(), 1);
    // Relies on the loaded run having no radius of 1 for this particle, so that a type applied by
    // mistake would show.
    EXPECT_NE(particle(0).radius, 1.0f);  // nothing applied

    // A reader made without the helper, to check that finished is already set when the call
    // returns for a file that cannot be opened.
    DescriptorReader missing(data.lock);
    EXPECT_FALSE(missing.parseDescriptor(data.system, controls, &library, dir.file("none.xml")));
    EXPECT_TRUE(missing.finished);
    EXPECT_NE(missing.failure().find("Cannot open"), std::string::npos);
}

TEST_F(Descriptor, EntityExpansionIsRefused)
{
    loadParticles(2);
    std::string bomb = "<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol 'lollollollollollollollollollol'>";
    std::string previous = "lol";
    // Each entity holds ten references to the one before it. lol1 stands for 10 copies of the
    // first text, lol2 for 100 and lol9 for a billion, from a document of a few hundred characters
    // per level at most.
    for (int level = 1; level <= 9; ++level) {
        std::string name = "lol" + std::to_string(level);
        bomb += "<!ENTITY " + name + " '";
        for (int k = 0; k < 10; ++k)
            bomb += "&" + previous + ";";
        bomb += "'>";
        // The next level, and the mark element after the loop, refer to the entity just defined.
        previous = name;
    }
    bomb += "]><scene><mark>&" + previous + ";</mark></scene>";
    // Refused by expat's amplification limit, long before the gigabytes of
    // text: the reason proves it without timing a busy machine.
    EXPECT_FALSE(parse(bomb));
    EXPECT_NE(reader->failure().find("amplification"), std::string::npos) << reader->failure();
}

TEST_F(Descriptor, NoParticlesLoaded)
{
    // No run is loaded here on purpose. The types are built first and applied afterwards, so the
    // count is 1 although the parse fails.
    EXPECT_FALSE(parse("<particle><sphere><radius>1</radius></sphere></particle>"));
    EXPECT_EQ(reader->typesBuilt(), 1);
    EXPECT_NE(reader->failure().find("No particles"), std::string::npos);
}

TEST_F(Descriptor, SurfaceMapBesideTheDescriptor)
{
    loadParticles(3);
    std::filesystem::create_directories(dir.file("sub"));
    // The map exists in sub alone, so it is found only if its name is taken relative to the
    // descriptor's directory. The row "1 2 7.5" becomes value 2 in the first map of particle 1.
    dir.write("sub/maps.txt", "* 0\n1 2 7.5\n");
    ASSERT_TRUE(parse("<scene map_filename='maps.txt' map_resolution='2'/>", "sub/scene.xml"));
    EXPECT_EQ(reader->mapResolution(), 2);
    ASSERT_EQ(particle(1).surfaceMaps.size(), 2u);
    EXPECT_EQ(particle(1).surfaceMaps[0][2], 7.5f);
    EXPECT_EQ(surfaceMapMaximum, 7.5f);

    // Without a resolution nothing loads, and a long name is cut.
    std::string longName(300, 'm');
    ASSERT_TRUE(parse("<scene map_filename='" + longName + "'/>"));
    EXPECT_EQ(reader->mapFileName().size(), DescriptorReader::kMapNameLimit);
    EXPECT_TRUE(particle(1).surfaceMaps.empty());  // freed by the new descriptor
    // These are globals shared by the whole test process, so what this test loaded must not carry
    // over to the tests after it.
    surfaceMapResolution = 10;
    surfaceMapMaximum = 1.0f;
}

}  // namespace

namespace {

TEST_F(Descriptor, SetAllToSpheresReplacesEveryType)
{
    loadParticles(5);
    // The type counts two particles, but as the last type it also covers the other three, so
    // particle 4 starts as a cylinder.
    ASSERT_TRUE(parse("<particleset><particle count='2'><cylinder><radius>1</radius><length>2</length></cylinder>"
                      "</particle></particleset>"));
    EXPECT_FALSE(particle(4).sphereLike);
    // Set beforehand so that the change to false can be seen. A cached frame would still show the
    // old shapes.
    frameCacheValid = true;
    setAllToSpheres(library, data.system, 0.25);
    EXPECT_FALSE(frameCacheValid);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(particle(i).radius, 0.25f);
        EXPECT_TRUE(particle(i).sphereLike);
        EXPECT_EQ(particle(i).shapeLists, particle(0).shapeLists);
    }
    // The library had a row for the cylinder, so a single row now means it was replaced and not
    // added to.
    EXPECT_EQ(library.rows(), 1);
}

}  // namespace

// The static object's box, which the run is framed with: each shape as its
// surface is built, placed where the descriptor puts it; a turned shape by
// the sphere round it; a mesh file, whose size the descriptor does not
// give, not at all.
TEST_F(Descriptor, TheStaticObjectsBoxIsWhereItsShapesLie)
{
    // Round the box of a cylinder of radius 3 and length 8: sqrt(3^2 + 3^2 + 4^2).
    const double kRound = std::sqrt(34.0);
    struct Case {
        const char* what;
        const char* shapes;
        // Low corner, then high corner. The drum's length of 0.04 along z gives -0.02 to 0.02, and
        // the sphere at (2, 0, -1) with radius 1 spans 1 to 3, -1 to 1 and -2 to 0. No value means
        // that no box is expected.
        std::optional<std::array<Vec3d, 2>> box;
    } cases[] = {
        {"a drum along z", "<cylinder><radius>0.1</radius><length>0.04</length></cylinder>",
         std::array<Vec3d, 2>{Vec3d{-0.1, -0.1, -0.02}, Vec3d{0.1, 0.1, 0.02}}},
        {"a sphere moved", "<sphere><radius>1</radius><position><x>2</x><y>0</y><z>-1</z></position></sphere>",
         std::array<Vec3d, 2>{Vec3d{1, -1, -2}, Vec3d{3, 1, 0}}},
        {"a cylinder turned",
         "<cylinder><radius>3</radius><length>8</length><orientation><eta>0.5</eta></orientation></cylinder>",
         std::array<Vec3d, 2>{Vec3d{-kRound, -kRound, -kRound}, Vec3d{kRound, kRound, kRound}}},
        {"a mesh file", "<objfile><filename>drum.obj</filename><scale>2</scale></objfile>", std::nullopt},
    };
    loadParticles(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(parse(std::string("<scene><static>") + c.shapes + "</static></scene>"));
        ASSERT_TRUE(reader->failure().empty()) << reader->failure();
        // Must stop the test on a mismatch, because the loop below dereferences both boxes.
        ASSERT_EQ(data.system.staticBox.has_value(), c.box.has_value());
        if (!c.box)
            continue;
        for (int corner = 0; corner < 2; ++corner)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR((*data.system.staticBox)[corner][k], (*c.box)[corner][k], 1e-6) << corner << k;
    }
}
