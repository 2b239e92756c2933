// Frames drawn by the scene renderer, checked on pixels: 64 x 64, the
// camera on +z looking at the origin, spheres of radius 0.3 five units away.

#include "SceneTest.h"

#include "analysis/Gradient.h"

#include <numbers>
#include <string>

namespace {

class SceneRendererTest : public SceneTest {
protected:
    void draw(int frame = 0)
    {
        renderer->drawFrame(frame, true, camera.PrepareView());
        surface->swapBuffers();
        grab();
    }
};

const Rgb kBackground{51, 51, 51};

TEST_F(SceneRendererTest, AWhiteParticleAtTheTargetIsWhiteAtTheCentre)
{
    install({{{{0, 0, 0}, {0, 0, 0}}}});
    draw();
    save("scene-white");
    EXPECT_EQ(at(32, 32), kWhite);
    EXPECT_EQ(at(2, 2), kBackground);
}

TEST_F(SceneRendererTest, ColoursByVelocityMarksAndHiding)
{
    // Left slow, right at the maximum; the middle one marked, then hidden.
    install({{{{-1.2f, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}, {{1.2f, 0, 0}, {2, 0, 0}}}});
    renderSettings.vectors.maxVelocity = 2;
    system.setColorScheme(2);
    system.setMarkState(1, kMarked);
    draw();
    Rgb slow = at(32 - 13, 32), fast = at(32 + 13, 32);
    EXPECT_EQ(slow, (Rgb{0, 0, 255}));  // the gradient's start
    EXPECT_EQ(fast[0], 255);            // its end: red
    EXPECT_LT(fast[1], 5);
    EXPECT_EQ(at(32, 32), (Rgb{255, 0, 255}));  // mark colour, unlike the fastest
    system.setMarkState(1, kHidden);
    draw();
    EXPECT_EQ(at(32, 32), kBackground);
}

TEST_F(SceneRendererTest, BoundsHideOrMakeTranslucent)
{
    install({{{{-1.2f, 0, 0}, {0, 0, 0}}, {{1.2f, 0, 0}, {0, 0, 0}}}});
    system.setBound(0, 0.0);
    system.setBound(1, 5.0);
    system.setOption(kBoundX, 1);
    draw();
    EXPECT_EQ(at(32 - 13, 32), kBackground);
    EXPECT_EQ(at(32 + 13, 32), kWhite);
    system.setOption(kTransparency, 1);
    system.setOption(kBoundedTransparent, 1);
    draw();
    Rgb faint = at(32 - 13, 32);
    EXPECT_GT(faint[0], kBackground[0]);  // drawn, but translucent
    EXPECT_LT(faint[0], 255);
    EXPECT_EQ(at(32 + 13, 32), kWhite);
}

TEST_F(SceneRendererTest, AdditiveAndSortedTransparencyDiffer)
{
    // A red sphere in front of a green one.
    install({{{{0, 0, 1}, {0, 0, 0}}, {{0, 0, -1}, {0, 0, 0}}}});
    system.record(0).setPatternColor(1, 0, 0);
    system.record(1).setPatternColor(0, 1, 0);
    system.transparencyAlpha = 0.5;
    system.setOption(kTransparency, 1);
    draw();
    Rgb additive = at(32, 32);
    system.setOption(kZSorted, 1);
    draw();
    Rgb sorted = at(32, 32);
    // Additive: both add to the background. Sorted: green blended first,
    // red over it, so red wins.
    EXPECT_GT(additive[0], 150);
    EXPECT_GT(additive[1], 150);
    EXPECT_GT(sorted[0], sorted[1]);
    EXPECT_NE(additive, sorted);
}

TEST_F(SceneRendererTest, AxesAreBlueRedGreen)
{
    install({{{{9, 9, 9}, {0, 0, 0}}}});
    renderSettings.drawAxes = true;
    renderSettings.axesScaleWithView = false;
    renderSettings.axisScale = 1.5f;
    geometryQuality = 1;
    draw();
    save("scene-axes");
    EXPECT_TRUE(near(32 + 10, 32, {0, 0, 255}));  // x to the right, blue
    EXPECT_TRUE(near(32, 32 - 10, {255, 0, 0}));  // y up, red
}

TEST_F(SceneRendererTest, PathOfAMarkedParticle)
{
    std::vector<std::vector<Particle>> frames;
    for (int f = 0; f < 4; ++f)
        frames.push_back({{{-1.5f + f, -1.2f, 0}, {0, 0, 0}}});
    install(frames, 0.1);
    system.setMarkState(0, kMarked);
    renderSettings.pathColor1 = renderSettings.pathColor2 = {0, 1, 0};
    draw(3);
    // The line runs from frame 0's place to frame 3's, 13 pixels below the centre.
    save("scene-path");
    EXPECT_TRUE(near(24, 45, {0, 255, 0}, 1, 10));
    EXPECT_FALSE(near(24, 32, {0, 255, 0}, 3, 10));
    EXPECT_EQ(renderer->drawer().batches().paths.size(), 6u);
}

TEST_F(SceneRendererTest, LightsStayFixedWhileTheCameraOrbits)
{
    install({{{{0, 0, 0}, {0, 0, 0}}}}, 1.5);
    system.setOption(kUseLighting, 1);
    renderer->lights[0] = {true, {1, 0, 0}, 1.0, false};  // from +x
    renderer->lights[1].enabled = false;
    renderSettings.ambientLevel = 0;
    draw();
    save("scene-lit");
    // The sphere spans about 16 pixels either side of the centre.
    int left = at(20, 32)[0], right = at(44, 32)[0];
    EXPECT_GT(right, left + 100);
    camera.azimuth += std::numbers::pi;  // now on -z: +x is on the left
    draw();
    left = at(20, 32)[0];
    right = at(44, 32)[0];
    EXPECT_GT(left, right + 100);
}

// A light's brightness is its diffuse colour, taken every picture: the
// dialog changes it between pictures. Each light in turn shines alone from
// the camera's side onto a white sphere.
TEST_F(SceneRendererTest, BrightnessSetsEachLightsStrength)
{
    install({{{{0, 0, 0}, {0, 0, 0}}}}, 1.5);
    system.setOption(kUseLighting, 1);
    renderSettings.ambientLevel = 0;
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        renderer->lights[i] = {true, {0, 0, 1}, 1.0, false};
        renderer->lights[1 - i].enabled = false;
        draw();
        save("scene-light" + std::to_string(i) + "-full");
        int full = at(32, 32)[0];
        renderer->lights[i].brightness = 0.5;
        draw();
        save("scene-light" + std::to_string(i) + "-half");
        int half = at(32, 32)[0];
        EXPECT_GT(full, 240);
        EXPECT_NEAR(half, full / 2, 3);
    }
}

TEST_F(SceneRendererTest, VectorFieldOfTheFrameIsDrawn)
{
    install({{{{9, 9, 9}, {0, 0, 0}}}, {{{9, 9, 9}, {0, 0, 0}}}});
    Vec3 at0{0, 0, 0}, along{2, 0, 0};
    system.vectorField.setFrame(1, 1, &at0, &along);
    renderSettings.vectors.fieldVelocityLength = 1;
    renderSettings.vectors.maxFieldVector = 2;
    draw(0);
    EXPECT_EQ(at(40, 32), kBackground);  // frame 0 has no vectors
    draw(1);
    save("scene-field");
    EXPECT_TRUE(near(40, 32, {255, 0, 0}, 1, 40));  // the top of the gradient: red
}

TEST_F(SceneRendererTest, NoFrameOrNoParticlesDrawNothingButTheAxes)
{
    install({{{{0, 0, 0}, {0, 0, 0}}}});
    draw(-1);
    EXPECT_EQ(at(32, 32), kBackground);
    install({{}});
    renderSettings.drawAxes = true;
    draw(0);
    EXPECT_EQ(at(2, 2), kBackground);
    EXPECT_TRUE(near(40, 32, {0, 0, 255}));
}

}  // namespace

// The spray cone has no texture coordinates: with textures on it keeps its
// own colour instead of taking whatever texel the last shape left current.
TEST_F(SceneRendererTest, TexturesLeaveTheSprayConeItsColour)
{
    install({{{{0, 1.2f, 0}, {0, 0, 0}}}});
    renderSettings.drawCameraCone = true;
    renderSettings.conePosition = {-1.5f, -0.5f, 0};
    renderSettings.coneTarget = {1, -0.5f, 0};
    renderSettings.coneDrumRadius = 1.5f;
    system.coneAngle = 40;
    DarkTexture texture;

    draw();
    save("scene-cone");
    Rgb plain = at(40, 36);
    EXPECT_GT(plain[0], kBackground[0] + 40) << "the cone is drawn there, in red";
    system.setOption(kUseTextures, 1);
    frameCacheValid = false;
    draw();
    EXPECT_EQ(at(40, 36), plain);
}
