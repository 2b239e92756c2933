#include "GLTest.h"

#include "data/ParticleRecord.h"
#include "render/MarkerCrossLists.h"
#include "render/MarkerCrosses.h"

#include <memory>

namespace {

const Rgb kBlue{0, 0, 255};
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};

// Half-length 0.005 scaled to 0.75 of the -1..1 box.
void enlargedView(float turnAboutX)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(turnAboutX, 1, 0, 0);
    glScalef(150, 150, 150);
}

void drawEnlarged(GLuint list, float turnAboutX)
{
    enlargedView(turnAboutX);
    glCallList(list);
}

}  // namespace

using MarkerCrossTest = GLTest;

TEST_F(MarkerCrossTest, FiveListsOfBlueRedGreenAxes)
{
    MarkerCrossLists lists;
    int base = lists.base();
    ASSERT_GT(base, 0);
    EXPECT_EQ(markerCrossLists, base);
    EXPECT_EQ(ParticleRecord(nullptr, 1.0f, 0).shapeLists, base);

    for (int i = 0; i < 5; ++i) {
        drawEnlarged(base + i, 0);
        grab();
        if (i == 0)
            save("marker-cross");
        // x runs across in blue, y up in red; lines fall on either side of the middle.
        EXPECT_TRUE(near(10, 32, kBlue)) << i;
        EXPECT_TRUE(near(54, 32, kBlue)) << i;
        EXPECT_TRUE(near(32, 10, kRed)) << i;
        EXPECT_TRUE(near(32, 54, kRed)) << i;
        EXPECT_EQ(at(4, 32), kBlack) << i;
        EXPECT_EQ(at(20, 20), kBlack) << i;

        // Turned about x, z points up the picture, in green.
        drawEnlarged(base + i, 90);
        grab();
        EXPECT_TRUE(near(32, 10, kGreen)) << i;
        EXPECT_TRUE(near(10, 32, kBlue)) << i;
    }
}

TEST_F(MarkerCrossTest, TheListsGoWithTheirOwner)
{
    auto lists = std::make_unique<MarkerCrossLists>();
    const int base = lists->base();
    ASSERT_GT(base, 0);
    lists.reset();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(glIsList(static_cast<GLuint>(base + i))) << i;
    // Records made from now on do not call the deleted lists.
    EXPECT_EQ(markerCrossLists, 0);
    EXPECT_EQ(ParticleRecord(nullptr, 1.0f, 0).shapeLists, 0);
}

// The arrays that stand in for the lists draw the very same picture, lit
// and turned: every particle's point in its colour, the axes in theirs.
TEST_F(MarkerCrossTest, ArraysDrawWhatTheListsDraw)
{
    MarkerCrossLists lists;
    int base = lists.base();
    ASSERT_GT(base, 0);
    struct Particle {
        Vec3 position;
        float rotation[4];
        Vec3 color;
    };
    const Particle particles[] = {
        {{-0.004f, 0.003f, 0}, {0, 0, 1, 0}, {1, 1, 0}},
        {{0.004f, -0.002f, 0.001f}, {35, 0.3f, 1, 0.2f}, {0, 1, 1}},
        {{0.001f, 0.004f, -0.001f}, {120, 1, 0, 0}, {1, 0.5f, 0.25f}},
        {{-0.003f, -0.004f, 0}, {80, 0, 0, 0}, {1, 1, 1}},  // no axis: not turned
    };
    auto setUpView = [] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glPointSize(3);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glScalef(100, 100, 100);
    };
    setUpView();
    for (const Particle& p : particles) {
        glPushMatrix();
        glTranslatef(p.position.x, p.position.y, p.position.z);
        glRotatef(p.rotation[0], p.rotation[1], p.rotation[2], p.rotation[3]);
        glColor4f(p.color.x, p.color.y, p.color.z, 1);
        glCallList(static_cast<GLuint>(base));
        glPopMatrix();
    }
    grab();
    std::vector<unsigned char> fromLists = pixels;

    setUpView();
    MarkerCrosses crosses;
    for (const Particle& p : particles)
        crosses.add(p.position, p.rotation, p.color, kMarkerCrossHalfLength);
    drawMarkerCrosses(crosses);
    grab();
    int differing = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        differing += std::abs(pixels[i] - fromLists[i]) > 2;
    EXPECT_EQ(differing, 0);
    EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](unsigned char c) { return c > 0; }), 50);
}

// The crosses carry no texture coordinates, so a bound texture would give
// every cross one texel's colour (the band's first, a dark blue): drawn with
// texturing on, by list and by arrays, they keep their own colours, and
// texturing is on again afterwards for whatever is drawn next.
TEST_F(MarkerCrossTest, TexturingLeavesTheCrossesTheirColours)
{
    MarkerCrossLists lists;
    int base = lists.base();
    ASSERT_GT(base, 0);
    DarkTexture texture;
    for (bool byList : {true, false}) {
        SCOPED_TRACE(byList ? "list" : "arrays");
        glEnable(GL_TEXTURE_2D);
        if (byList) {
            drawEnlarged(static_cast<GLuint>(base), 0);
        } else {
            enlargedView(0);
            MarkerCrosses crosses;
            const float unturned[4] = {0, 0, 0, 1};
            crosses.add({0, 0, 0}, unturned, {1, 1, 1}, kMarkerCrossHalfLength);
            drawMarkerCrosses(crosses);
        }
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        grab();
        EXPECT_TRUE(near(10, 32, kBlue));
        EXPECT_TRUE(near(32, 10, kRed));
    }
    glDisable(GL_TEXTURE_2D);
}
