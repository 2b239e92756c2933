/*
 * Checks how ShapeLibrary turns shape elements into lists of geometry and hands them to particles.
 * Most tests build types through buildType(), then either take the geometry of a list apart or run
 * assignToParticles() on a small particle system and read the fields it wrote. Where list names,
 * failures or deletion matter, a RecordingBackend takes the place of the graphics context. A built
 * type owns five consecutive lists, one for each quality level, and is known by the number of the
 * first.
 */
#include "render/ShapeLibrary.h"
#include "Recorded.h"
#include "data/FrameStore.h"
#include "data/ParticleRecords.h"
#include "data/ParticleSystem.h"

#include <climits>
#include <filesystem>
#include <numbers>

#include <gtest/gtest.h>

namespace {

using Kind = ShapeElement::Kind;

// Hands out list names in sequence and logs what is compiled and deleted. Setting current to false
// or refuse to true makes the matching call fail.
class RecordingBackend : public ShapeListBackend {
public:
    bool makeCurrent() override { return current; }
    int reserveLists(int n) override
    {
        // 0 means that no names were reserved, so real names start at 1. From there a request for
        // 5 returns 1 and moves next to 6.
        if (refuse)
            return 0;
        int first = next;
        next += n;
        return first;
    }
    void compileList(int name, const RetainedGeometry&, int) override { compiled.push_back(name); }
    void deleteLists(int first, int n) override { deleted.push_back({first, n}); }

    bool current = true;
    bool refuse = false;
    int next = 1;
    std::vector<int> compiled;
    std::vector<std::pair<int, int>> deleted;
};

// The list must fit into e.params, since the copy does no bounds check. Parameters not given keep
// the values of a fresh ShapeElement.
ShapeElement element(Kind kind, std::initializer_list<double> params = {})
{
    ShapeElement e;
    e.kind = kind;
    std::copy(params.begin(), params.end(), e.params);
    return e;
}

// Builds one type of these elements.
int buildType(ShapeLibrary& library, const std::vector<ShapeElement>& elements, int first = 0, int count = 1,
              int qualityOffset = 0, bool transparent = true)
{
    // first and count are the particle rows the type covers. A first of -1 makes it the static
    // object, which takes no rows.
    return library.buildType({first, count, false, qualityOffset, 2, transparent, elements});
}

// The lock must stay declared before the system: members are initialised in order of declaration,
// and the system is constructed with a reference to the lock.
struct Particles {
    DataLock lock;
    ParticleSystem system{lock};

    explicit Particles(int n)
    {
        FrameStore* store = createFrameStore(n);
        ParticleRecords records(store, n, 0.01f);
        system.installParticles(std::move(records), store);
    }
    ParticleRecord& operator[](int i) { return system.record(i); }
};

// Slices of the first strip in the list: a cylinder's strip has two vertices per slice and one pair more.
int slicesOf(const RetainedGeometry* g)
{
    // Ten vertices make five pairs and so 4 slices. at(0) throws if the list holds no primitive,
    // which fails the test instead of reading past the end.
    return int(primitives(*g).at(0).vertices.size() / 2) - 1;
}

TEST(ShapeLibrary, BuildsTheUnitSpheresFirst)
{
    RecordingBackend backend;
    ShapeLibrary library(&backend);
    // No type has been built yet, so these five lists come from the constructor alone.
    EXPECT_EQ(library.unitSphereLists(), 1);
    EXPECT_EQ(backend.compiled, (std::vector<int>{1, 2, 3, 4, 5}));
    // A unit sphere has 8 triangles at level 0 and four times as many at each further level, up to
    // 2048 at level 4.
    std::size_t triangles = 8;
    for (int level = 0; level <= 4; ++level, triangles *= 4) {
        const RetainedGeometry* g = library.geometry(1 + level);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(allTriangles(*g).size(), triangles) << level;
    }
    // 6 and 0 are the numbers just outside the block of names 1 to 5.
    EXPECT_EQ(library.geometry(6), nullptr);
    EXPECT_EQ(library.geometry(0), nullptr);
}

TEST(ShapeLibrary, QualityOffsetShiftsTheLevelsOfTheFiveLists)
{
    // The slice counts form a ladder of 4, 8, 16, 32, 48, 72, 96, and list q takes rung q +
    // offset. With offset 1, list 4 takes rung 5, which is 72. With offset -2, list 1 would fall
    // to rung -1 and stays at 4.
    struct Case {
        int offset;
        int slices[5];
    } cases[] = {
        {0, {4, 8, 16, 32, 48}},   {1, {8, 16, 32, 48, 72}},
        {2, {16, 32, 48, 72, 96}}, {5, {16, 32, 48, 72, 96}},  // at most 2
        {-2, {4, 4, 4, 8, 16}},                                // never below the coarsest level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // Without a backend the library still numbers its lists and keeps their geometry, which is
        // what the slice counts are read from.
        ShapeLibrary library;
        int base = buildType(library, {element(Kind::Cylinder, {1, 1})}, 0, 1, c.offset);
        ASSERT_GT(base, 0);
        for (int q = 0; q < 5; ++q)
            EXPECT_EQ(slicesOf(library.geometry(base + q)), c.slices[q]) << q;
    }
    ShapeLibrary library;
    // A cone records one strip per stack, so the number of primitives is the number of stacks. The
    // radii must differ, since a cone without height records nothing.
    int base = buildType(library, {element(Kind::Cone, {1, 2, 0.5})}, 0, 1, 5);
    EXPECT_EQ(primitives(*library.geometry(base + 4)).size(), 20u);  // Ultra-high: 20 stacks
}

// The flip stands between two equal cylinders. If its state leaked from one list into the next,
// the first cylinder of the next list would point inward.
TEST(ShapeLibrary, EveryListStartsFromTheTypesOwnSetting)
{
    ShapeLibrary library;
    ShapeElement cylinder = element(Kind::Cylinder, {1, 1});
    int base = buildType(library, {cylinder, element(Kind::FlipSurface), cylinder});
    for (int q = 0; q < 5; ++q) {
        auto prims = primitives(*library.geometry(base + q));
        // The flip records no primitive of its own, so only the two cylinders are counted.
        ASSERT_EQ(prims.size(), 2u);
        EXPECT_GT(prims[0].vertices[0].n[0], 0) << q;  // outward
        EXPECT_LT(prims[1].vertices[0].n[0], 0) << q;  // flipped
    }
}

TEST(ShapeLibrary, SphereLikeOnlyForSpheresAndColoursAtTheOrigin)
{
    // Moving the sphere by 0.1 along one axis is enough to lose the sphere-like mark.
    ShapeElement placed = element(Kind::Sphere, {1});
    placed.position[2] = 0.1f;
    struct Case {
        const char* what;
        std::vector<ShapeElement> elements;
        bool sphereLike;
    } cases[] = {
        {"sphere", {element(Kind::Sphere, {1})}, true},
        {"sphere and colour", {element(Kind::Colour, {1, 0, 0}), element(Kind::Sphere, {1})}, true},
        {"sphere off the origin", {placed}, false},
        {"two spheres", {element(Kind::Sphere, {1}), element(Kind::Sphere, {2})}, true},
        {"sphere and cylinder", {element(Kind::Sphere, {1}), element(Kind::Cylinder, {1, 1})}, false},
        {"inside-out sphere", {element(Kind::FlipSurface), element(Kind::Sphere, {1})}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapeLibrary library;
        ASSERT_GT(buildType(library, c.elements), 0);
        Particles p(1);
        // Starting from the opposite value makes the check fail if assignToParticles() leaves the
        // field alone.
        p[0].sphereLike = !c.sphereLike;
        library.assignToParticles(p.system);
        EXPECT_EQ(p[0].sphereLike, c.sphereLike);
    }
}

// The last sphere or cap wins: a sphere of 0.25 followed by a cap of base radius 0.5 gives 0.5. A
// cylinder sets no radius, so its type keeps the default, whereas a sphere of radius 0 does set
// one and must not fall back to it.
TEST(ShapeLibrary, TypeRadiusFromTheLastSphereOrCap)
{
    struct Case {
        const char* what;
        std::vector<ShapeElement> elements;
        float radius;
    } cases[] = {
        {"cylinder only", {element(Kind::Cylinder, {3, 1})}, 0.005591f},
        {"sphere", {element(Kind::Sphere, {0.25})}, 0.25f},
        {"sphere then cap", {element(Kind::Sphere, {0.25}), element(Kind::Cap, {0.5, 0.1})}, 0.5f},
        {"point sphere", {element(Kind::Sphere, {0})}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapeLibrary library;
        ASSERT_GT(buildType(library, c.elements), 0);
        Particles p(1);
        library.assignToParticles(p.system);
        EXPECT_FLOAT_EQ(p[0].radius, c.radius);
    }
}

// Rows 0 to 2 are red and rows 3 and 4 plain, so particles 5 and 6 lie past the table and follow
// the plain type.
TEST(ShapeLibrary, ParticlesBeyondTheLastRowTakeTheLastType)
{
    ShapeLibrary library;
    int red = buildType(library, {element(Kind::Colour, {1, 0, 0}), element(Kind::Sphere, {0.1})}, 0, 3, 0, false);
    int plain = buildType(library, {element(Kind::Cylinder, {1, 1})}, 3, 2);
    ASSERT_GT(red, 0);
    ASSERT_GT(plain, red);
    EXPECT_EQ(library.rows(), 5);
    Particles p(7);
    // With a colour set beforehand, the test sees both effects: the red type replaces it, and the
    // type without a colour clears the flag.
    for (int i = 0; i < 7; ++i)
        p[i].setPatternColor(0, 0, 1);
    library.assignToParticles(p.system);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        bool first = i < 3;
        EXPECT_EQ(p[i].shapeLists, first ? red : plain);
        EXPECT_EQ(p[i].allowTransparency, !first);
        EXPECT_EQ(p[i].hasPatternColor, first);
        EXPECT_EQ(p[i].sphereLike, first);
        EXPECT_FLOAT_EQ(p[i].radius, first ? 0.1f : 0.005591f);
        if (first) {
            EXPECT_EQ(p[i].currentColor.x, 1);
        }
    }
}

TEST(ShapeLibrary, ParticlesOfATypeThatBuiltNothingKeepTheirShape)
{
    ShapeLibrary library;
    int a = buildType(library, {element(Kind::Sphere, {1})}, 0, 2);
    // The failed type still takes up rows 2 and 3. Otherwise particles 2 and 3 would be given the
    // shape of a neighbouring type.
    EXPECT_EQ(buildType(library, {}, 2, 2), -1);
    int c = buildType(library, {element(Kind::Sphere, {2})}, 4, 1);
    Particles p(6);
    int before = p[2].shapeLists;
    library.assignToParticles(p.system);
    EXPECT_EQ(p[1].shapeLists, a);
    EXPECT_EQ(p[2].shapeLists, before);
    EXPECT_EQ(p[3].shapeLists, before);
    EXPECT_EQ(p[4].shapeLists, c);
    EXPECT_EQ(p[5].shapeLists, c);
}

TEST(ShapeLibrary, NoRowsAssignNothing)
{
    ShapeLibrary library;
    Particles p(2);
    // 7 is a marker that an assignment would overwrite, since the sphere built below has radius 1.
    p[0].radius = 7;
    library.assignToParticles(p.system);
    EXPECT_EQ(p[0].radius, 7);

    int base = buildType(library, {element(Kind::Sphere, {1})}, 0, 2);
    library.clearParticleTables();
    EXPECT_EQ(library.rows(), 0);
    library.assignToParticles(p.system);
    EXPECT_EQ(p[0].radius, 7);
    EXPECT_NE(library.geometry(base), nullptr);  // the lists themselves stay
}

TEST(ShapeLibrary, HugeCountsNeedNoTable)
{
    ShapeLibrary library;
    int a = buildType(library, {element(Kind::Sphere, {1})}, 0, 2000000000);
    // The rows would end at 4000000000, beyond the range of int, so the count stops at INT_MAX
    // instead of overflowing.
    int b = buildType(library, {element(Kind::Sphere, {2})}, 2000000000, 2000000000);
    EXPECT_EQ(library.rows(), INT_MAX);
    Particles p(3);
    library.assignToParticles(p.system);
    EXPECT_EQ(p[2].shapeLists, a);
    EXPECT_NE(a, b);
}

TEST(ShapeLibrary, StaticObjectKeepsItsListsAndColourInTheLibrary)
{
    ShapeLibrary library;
    EXPECT_EQ(library.staticLists(), -1);
    EXPECT_FALSE(library.staticHasColor());
    int base = buildType(library, {element(Kind::Colour, {0.5, 0.25, 1}), element(Kind::Cylinder, {1, 1})}, -1);
    EXPECT_EQ(library.staticLists(), base);
    EXPECT_TRUE(library.staticHasColor());
    EXPECT_EQ(library.staticColor().y, 0.25f);
    EXPECT_EQ(library.rows(), 0);

    // A second static type replaces the first one's lists and, having no colour element, also
    // clears its colour.
    int plain = buildType(library, {element(Kind::Cylinder, {1, 1})}, -1);
    EXPECT_EQ(library.staticLists(), plain);
    EXPECT_FALSE(library.staticHasColor());
}

TEST(ShapeLibrary, NoListsWithoutElementsContextOrNames)
{
    RecordingBackend backend;
    ShapeLibrary library(&backend);
    // Forgets the unit spheres compiled by the constructor, so the log stays empty only if none of
    // the failed builds compiled anything.
    backend.compiled.clear();
    EXPECT_EQ(buildType(library, {}), -1);
    backend.current = false;
    EXPECT_EQ(buildType(library, {element(Kind::Sphere, {1})}), -1);
    // The context is restored first, so that the refused names are the only cause of the next
    // failure.
    backend.current = true;
    backend.refuse = true;
    EXPECT_EQ(buildType(library, {element(Kind::Sphere, {1})}), -1);
    EXPECT_TRUE(backend.compiled.empty());
    EXPECT_EQ(library.rows(), 0);
}

TEST(ShapeLibrary, DestructionDeletesEveryList)
{
    RecordingBackend backend;
    // Declared outside the block because the names are compared after the library is gone. The
    // backend must outlive the library too, which calls it on destruction.
    int a, b;
    {
        ShapeLibrary library(&backend);
        a = buildType(library, {element(Kind::Sphere, {1})});
        b = buildType(library, {element(Kind::Sphere, {1})}, -1);
        EXPECT_EQ(backend.compiled.size(), 15u);
        EXPECT_TRUE(backend.deleted.empty());
    }
    // The order counts: types go in the order they were built and the unit spheres last. The 15
    // compiled lists are these three blocks of five.
    std::vector<std::pair<int, int>> expected = {{a, 5}, {b, 5}, {1, 5}};
    EXPECT_EQ(backend.deleted, expected);
}

TEST(ShapeLibrary, ElementFilesBesideTheDescriptorThenInTheWorkingFolder)
{
    const std::string files = GRANULUX_TEST_DATA;
    // Relative to the directory the test runs in, so the name can be opened from there but not
    // from the base folder.
    std::string fromHere = std::filesystem::relative(files + "/triangle.txt").string();
    struct Case {
        const char* what;
        std::string folder, name;
        std::size_t vertices;
    } cases[] = {
        {"beside", files, "triangle.txt", 3},
        {"working folder", "/nonexistent", fromHere, 3},
        {"absolute", "/nonexistent", files + "/triangle.txt", 3},
        {"nowhere", "/nonexistent", "triangle.txt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapeLibrary library;
        library.setBaseFolder(c.folder);
        ShapeElement file = element(Kind::File);
        file.fileName = c.name;
        int base = buildType(library, {file});
        // A file that is not found still yields valid lists. They are merely empty, which is why
        // the last case expects 0 vertices and not a failed build.
        ASSERT_GT(base, 0);
        std::size_t vertices = 0;
        for (const RecordedPrimitive& prim : primitives(*library.geometry(base)))
            vertices += prim.vertices.size();
        EXPECT_EQ(vertices, c.vertices);
    }
}

}  // namespace
