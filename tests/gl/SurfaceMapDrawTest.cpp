// Surface-mapped particles drawn on the test surface: a sphere whose
// colour comes from the band texture at its map values.
#include "SceneTest.h"

#include "data/SurfaceMap.h"

namespace {

class SurfaceMapDrawTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        savedResolution = surfaceMapResolution.load();
        savedMaximum = surfaceMapMaximum.load();
        surfaceMapResolution = 4;
        surfaceMapMaximum = 2.0f;
        // A band of two texels: red at the bottom, blue at the top.
        const unsigned char band[] = {255, 0, 0, 255, 0, 0, 255, 255};
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, band);
        install({{{{0, 0, 0}, {0, 0, 0}}}, {{{0, 0, 0}, {0, 0, 0}}}});
        system.record(0).radius = 1.5f;
        system.surfaceMapLoaded = true;
    }
    void TearDown() override
    {
        glDeleteTextures(1, &texture);
        surfaceMapResolution = savedResolution;
        surfaceMapMaximum = savedMaximum;
        SceneTest::TearDown();
    }

    // Every cell of the particle's map in `frame` set to `value`.
    void mapAll(int frame, float value)
    {
        for (int cell = 0; cell < 16; ++cell)
            addMapValue(system.record(0), frame, cell, value);
    }
    void draw(int frame)
    {
        frameCacheValid = false;
        renderer->drawFrame(frame, true, camera.PrepareView());
        surface->swapBuffers();
        grab();
    }

    GLuint texture = 0;
    int savedResolution = 10;
    float savedMaximum = 1.0f;
};

TEST_F(SurfaceMapDrawTest, TheMapColoursTheSphereFrameByFrame)
{
    mapAll(0, 0.0f);
    mapAll(1, 2.0f);
    draw(0);
    save("surface-map-low");
    EXPECT_EQ(at(32, 32), (Rgb{255, 0, 0}));
    draw(1);
    save("surface-map-high");
    EXPECT_EQ(at(32, 32), (Rgb{0, 0, 255}));
    // The sphere is the particle's radius: 1.5 at five units spans about
    // 16 pixels either side of the middle.
    EXPECT_EQ(at(32, 20), (Rgb{0, 0, 255}));
    EXPECT_EQ(at(32, 10), (Rgb{51, 51, 51}));
    EXPECT_EQ(at(1, 1), (Rgb{51, 51, 51}));
}

TEST_F(SurfaceMapDrawTest, ScaleAndMaximumChooseTheColour)
{
    mapAll(0, 0.3f);
    draw(0);
    EXPECT_EQ(at(32, 32), (Rgb{255, 0, 0})) << "0.15 of the top, linearly";
    renderSettings.surfaceMapScale = 1;
    draw(0);
    EXPECT_EQ(at(32, 32), (Rgb{255, 0, 0})) << "log(2.5) / log(11) = 0.38";
    renderSettings.surfaceMapScale = 2;
    surfaceMapMaximum = 1.0f;
    draw(0);
    EXPECT_EQ(at(32, 32), (Rgb{0, 0, 255})) << "sqrt(0.3) = 0.55";
}

// A particle without a map in the frame is drawn by its shape, white.
TEST_F(SurfaceMapDrawTest, FramesWithoutAMapDrawTheShape)
{
    mapAll(0, 2.0f);
    system.record(0).surfaceMaps.resize(1);
    draw(1);
    EXPECT_EQ(at(32, 32), kWhite);
}

}  // namespace

namespace {

// High on the meridians facing +x, low on the others: seen from +z, the
// right half of the sphere is blue and the left red.
TEST_F(SurfaceMapDrawTest, AMapHighOnOneSideColoursThatSide)
{
    for (int g = 0; g < 4; ++g) {
        // Meridian g lies at longitude (g + 0.5) * 90 degrees: 0 and 3 face +x.
        const float value = (g == 0 || g == 3) ? 2.0f : 0.0f;
        for (int k = 0; k < 4; ++k)
            addMapValue(system.record(0), 0, g * 4 + k, value);
    }
    draw(0);
    save("surface-map-half");
    EXPECT_EQ(at(42, 32), (Rgb{0, 0, 255}));
    EXPECT_EQ(at(22, 32), (Rgb{255, 0, 0}));
}

// A fine or an empty grid size: drawn, or drawn by the shape, never a crash.
TEST_F(SurfaceMapDrawTest, GridSizesAtTheEdges)
{
    surfaceMapResolution = 400;
    system.record(0).surfaceMaps.clear();
    for (int cell : {0, 400 * 400 - 1})
        addMapValue(system.record(0), 0, cell, 2.0f);
    draw(0);
    EXPECT_NE(at(32, 32), (Rgb{51, 51, 51}));
    surfaceMapResolution = 0;
    system.record(0).surfaceMaps.clear();
    addMapValue(system.record(0), 0, 0, 2.0f);
    draw(0);
    EXPECT_EQ(at(32, 32), kWhite);
}

}  // namespace
