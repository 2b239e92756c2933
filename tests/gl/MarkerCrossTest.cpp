#include "GLTest.h"

#include "MarkerCrossLists.h"
#include "ParticleRecord.h"

namespace {

const Rgb kBlue{0, 0, 255};
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};

// Half-length 0.005 scaled to 0.75 of the -1..1 box.
void drawEnlarged(GLuint list, float turnAboutX)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(turnAboutX, 1, 0, 0);
    glScalef(150, 150, 150);
    glCallList(list);
}

}

using MarkerCrossTest = GLTest;

TEST_F(MarkerCrossTest, FiveListsOfBlueRedGreenAxes)
{
    int base = BuildMarkerCrossLists();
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
