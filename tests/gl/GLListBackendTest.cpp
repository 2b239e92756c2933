/*
 * Builds shapes into GL display lists through a backend, then checks what they draw and who
 * deletes them. The library holds a plain pointer to the backend and hands out list numbers, which
 * the tests call or look up in GL directly. All of it needs the fixture's context to be current.
 */
#include "GLTest.h"

#include "render/GLListBackend.h"
#include "render/RenderSettings.h"
#include "render/ShapeLibrary.h"

using GLListBackendTest = GLTest;

TEST_F(GLListBackendTest, SphereTypeDrawsADisc)
{
    GLListBackend backend(*surface);
    ShapeLibrary library(&backend);
    ParticleType type{0, 1, false, 0, 0, false, {ShapeElement{}}};
    type.elements[0].params[0] = 0.5;
    int lists = library.buildType(type);
    ASSERT_GT(lists, 0);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    // buildType gives the first list of a run, and geometryQuality is the offset of the one to
    // draw.
    glCallList(GLuint(lists + geometryQuality));
    grab();
    save("sphere-list");
    // Radius 0.5 of the -1..1 box: 16 pixels.
    for (auto [x, y] : {std::pair{32, 32}, {20, 32}, {44, 32}, {32, 19}, {32, 44}, {24, 24}})
        EXPECT_EQ(at(x, y), kWhite) << x << "," << y;
    // (18, 18) is 13.5 pixels from the middle each way but 19 along the diagonal, so a square of
    // half-width 16 would light it where the disc does not.
    for (auto [x, y] : {std::pair{12, 32}, {52, 32}, {32, 12}, {32, 52}, {18, 18}, {46, 46}})
        EXPECT_EQ(at(x, y), kBlack) << x << "," << y;
}

// The library deletes the lists of its types when it goes; lists it never
// handed back go with the backend.
TEST_F(GLListBackendTest, ListsGoWithTheLibraryOrTheBackend)
{
    auto backend = std::make_unique<GLListBackend>(*surface);
    auto library = std::make_unique<ShapeLibrary>(backend.get());
    ParticleType type{0, 1, false, 0, 0, false, {ShapeElement{}}};
    type.elements[0].params[0] = 0.5;
    const int typeLists = library->buildType(type);
    const int unitSpheres = library->unitSphereLists();
    ASSERT_GT(typeLists, 0);
    ASSERT_GT(unitSpheres, 0);
    const int kept = backend->reserveLists(5);
    ASSERT_GT(kept, 0);
    for (int first : {typeLists, unitSpheres, kept})
        EXPECT_TRUE(glIsList(GLuint(first)) && glIsList(GLuint(first + 4))) << first;

    // The library goes first, while the backend it points to still exists.
    library.reset();
    for (int first : {typeLists, unitSpheres})
        EXPECT_FALSE(glIsList(GLuint(first)) || glIsList(GLuint(first + 4))) << first;
    EXPECT_TRUE(glIsList(GLuint(kept)));
    backend.reset();
    EXPECT_FALSE(glIsList(GLuint(kept)) || glIsList(GLuint(kept + 4)));
}
