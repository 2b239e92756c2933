// Sphere-like particles drawn as sprites through the scene renderer: with
// the sphere shader they look like the spheres they stand for, other shapes
// stay geometry, translucent sprites go back to front, points mode draws
// flat points, and a pair that does not build leaves plain points.

#include "SceneTest.h"

#include "data/DataMaxima.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

const Rgb kBackground{51, 51, 51};

using Kind = ShapeElement::Kind;

ParticleType typeOf(int first, Kind kind, std::initializer_list<double> params)
{
    ParticleType type;
    type.first = first;
    ShapeElement& e = type.elements.emplace_back();
    e.kind = kind;
    std::copy(params.begin(), params.end(), e.params);
    return type;
}

class SpriteBatchTest : public SceneTest {
protected:
    void draw()
    {
        renderer->drawFrame(0, true, camera.PrepareView());
        surface->swapBuffers();
        grab();
    }

    void useSphereShader()
    {
        renderSettings.sphereShader = sphereShaderFiles(SphereShader::phong, 1, true);
        system.setOption(kSphereShader, 1);
    }

    // Which pixels show anything but the background.
    std::vector<bool> coverage() const
    {
        std::vector<bool> covered(kSize * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                covered[y * kSize + x] = at(x, y) != kBackground;
        return covered;
    }

    // Whether every covered pixel of `a` has one of `b` within `reach` pixels.
    static bool within(const std::vector<bool>& a, const std::vector<bool>& b, int reach)
    {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (a[y * kSize + x] && !anyNear(b, x, y, reach))
                    return false;
        return true;
    }

    static bool anyNear(const std::vector<bool>& mask, int x, int y, int reach)
    {
        for (int j = std::max(0, y - reach); j <= std::min(kSize - 1, y + reach); ++j)
            for (int i = std::max(0, x - reach); i <= std::min(kSize - 1, x + reach); ++i)
                if (mask[j * kSize + i])
                    return true;
        return false;
    }
};

TEST_F(SpriteBatchTest, ASphereSpriteHasItsColourAndTheGeometrysSilhouette)
{
    install({{{{0, 0, 0}, {0, 0, 0}}}}, 1.0);
    system.record(0).setPatternColor(1, 0, 0);
    draw();
    save("sprite-geometry");
    const std::vector<bool> geometry = coverage();
    useSphereShader();
    draw();
    save("sprite-phong");
    ASSERT_EQ(renderer->drawer().batches().opaqueSprites.size(), 1u);
    EXPECT_TRUE(renderer->drawer().batches().opaque.empty());
    const std::vector<bool> sprite = coverage();
    EXPECT_TRUE(within(sprite, geometry, 2));
    EXPECT_TRUE(within(geometry, sprite, 2));
    int brightest = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (sprite[y * kSize + x]) {
                EXPECT_EQ(at(x, y)[1], 0) << x << "," << y;
                EXPECT_EQ(at(x, y)[2], 0) << x << "," << y;
                brightest = std::max(brightest, at(x, y)[0]);
            }
    EXPECT_GT(brightest, 200);
}

TEST_F(SpriteBatchTest, AMixedRunDrawsSpritesAndGeometryInOnePicture)
{
    install({{{{-1.2f, 0, 0}, {0, 0, 0}}, {{1.2f, 0, 0}, {0, 0, 0}}}});
    library->clearParticleTables();
    library->buildType(typeOf(0, Kind::Sphere, {0.3}));
    library->buildType(typeOf(1, Kind::Cylinder, {0.3, 0.6}));
    library->assignToParticles(system);
    system.record(0).setPatternColor(1, 0, 0);
    system.record(1).setPatternColor(0, 1, 0);
    useSphereShader();
    draw();
    save("sprite-mixed");
    EXPECT_EQ(renderer->drawer().batches().opaqueSprites.size(), 1u);
    EXPECT_EQ(renderer->drawer().batches().opaque.size(), 1u);
    const Rgb sphere = at(32 - 13, 32);
    EXPECT_GT(sphere[0], 0);
    EXPECT_EQ(sphere[1], 0);
    EXPECT_TRUE(near(32 + 13, 32, {0, 255, 0}, 4));  // a tube seen along its axis
}

// At 8 samples the window's picture is told twice its size; the programs
// then make their points twice as wide. Other counts leave them alone.
TEST_F(SpriteBatchTest, EightfoldMultisamplingDoublesTheViewportUniforms)
{
    install({{{{0, 0, 0}, {0, 0, 0}}}}, 0.5);
    useSphereShader();
    const auto width = [this] {
        draw();
        int w = 0;
        for (int x = 0; x < kSize; ++x)
            w += at(x, 32) != kBackground;
        return w;
    };
    const int plain = width();
    for (int samples : {0, 4, 8}) {
        SCOPED_TRACE(samples);
        renderSettings.multisampleSamples = samples;
        EXPECT_NEAR(width(), samples == 8 ? 2 * plain : plain, 2);  // sizes round to whole pixels
    }
}

// Red in front, green behind, in either particle order; either of them
// translucent or both. The nearer one's colour wins; a translucent nearer
// one lets the farther one through.
TEST_F(SpriteBatchTest, TranslucentSpritesAreDrawnBackToFront)
{
    struct Case {
        const char* name;
        bool nearFirst;
        bool nearTranslucent, farTranslucent;
    };
    const Case cases[] = {
        {"both translucent, near first", true, true, true},
        {"both translucent, far first", false, true, true},
        {"near translucent over opaque", true, true, false},
        {"opaque near hides translucent far", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Particle nearOne{{0, 0, 1}, {0, 0, 0}}, farOne{{0, 0, -1}, {0, 0, 0}};
        install({{c.nearFirst ? nearOne : farOne, c.nearFirst ? farOne : nearOne}}, 0.5);
        const int nearIndex = c.nearFirst ? 0 : 1, farIndex = 1 - nearIndex;
        system.record(nearIndex).setPatternColor(1, 0, 0);
        system.record(farIndex).setPatternColor(0, 1, 0);
        system.record(nearIndex).allowTransparency = c.nearTranslucent;
        system.record(farIndex).allowTransparency = c.farTranslucent;
        system.transparencyAlpha = 0.5;
        system.setOption(kTransparency, 1);
        system.setOption(kZSorted, 1);
        useSphereShader();
        draw();
        save(std::string("sprite-sorted-") + (c.nearFirst ? "near" : "far") + (c.nearTranslucent ? "T" : "O") +
             (c.farTranslucent ? "T" : "O"));
        const Rgb centre = at(32, 32);
        EXPECT_GT(centre[0], centre[1]);
        if (c.nearTranslucent)
            EXPECT_GT(centre[1], kBackground[1] / 2);
        else
            EXPECT_EQ(centre[1], 0);
    }
}

TEST_F(SpriteBatchTest, PointsModeDrawsEveryParticleFlatInItsColour)
{
    install({{{{-1.2f, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}, {{1.2f, 0, 0}, {0, 0, 0}}}});
    library->buildType(typeOf(2, Kind::Cylinder, {0.3, 0.6}));
    library->assignToParticles(system);
    for (int i = 0; i < 3; ++i)
        system.record(i).setPatternColor(0.2f, 0.6f, 1.0f);
    system.setOption(kUseLighting, 1);
    system.setOption(kSpecular, 1);
    system.setOption(kUsePoints, 1);
    draw();
    save("sprite-points");
    EXPECT_EQ(renderer->drawer().batches().opaqueSprites.size(), 3u);
    const Rgb colour{51, 153, 255};
    int covered = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (at(x, y) != kBackground) {
                EXPECT_EQ(at(x, y), colour) << x << "," << y;
                ++covered;
            }
    EXPECT_EQ(covered, 3 * 4 * 4);  // the default point size
}

TEST_F(SpriteBatchTest, APairThatDoesNotBuildGivesPlainPointsAndOneMessage)
{
    install({{{{0, 0, 0}, {0, 0, 0}}}}, 1.0);
    system.record(0).setPatternColor(1, 0, 0);
    system.setOption(kSphereShader, 1);
    renderSettings.sphereShader = {"Missing.vert", "Missing.frag", false};
    testing::internal::CaptureStderr();
    draw();
    frameCacheValid = false;
    draw();
    const std::string messages = testing::internal::GetCapturedStderr();
    save("sprite-missing");
    EXPECT_NE(messages.find("Missing.vert"), std::string::npos) << messages;
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
    EXPECT_EQ(at(32, 32), (Rgb{255, 0, 0}));
    const std::vector<bool> covered = coverage();
    EXPECT_EQ(std::count(covered.begin(), covered.end(), true), 4 * 4);
}

// The arrow is the lighter part of the disc; its pixels lie towards the
// head, so their centre is off the disc's centre along the velocity.
TEST_F(SpriteBatchTest, TheVelocityGlyphPointsAlongTheVelocity)
{
    struct Case {
        Vec3 velocity;
        int right, down;  // on the picture
    };
    const Case cases[] = {{{1, 0, 0}, 1, 0}, {{-1, 0, 0}, -1, 0}, {{0, 1, 0}, 0, -1}, {{0, -1, 0}, 0, 1}};
    const float savedMaximum = dataMaxVelocity.load();
    dataMaxVelocity = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << "," << c.down);
        install({{{{0, 0, 0}, c.velocity}}}, 1.5);
        system.record(0).setPatternColor(0, 0, 1);
        chooseSphereShader(system, SphereShader::velocityGlyph);
        draw();
        double sumX = 0, sumY = 0;
        int arrow = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (at(x, y)[0] > 100) {  // the disc is dark blue, the arrow light
                    sumX += x - 31.5;
                    sumY += y - 31.5;
                    ++arrow;
                }
        ASSERT_GT(arrow, 20);
        const double along = (sumX * c.right + sumY * c.down) / arrow;
        const double across = (sumX * c.down - sumY * c.right) / arrow;
        EXPECT_GT(along, 1.5);
        EXPECT_LT(std::abs(across), 0.75);
    }
    save("sprite-velocity-glyph");
    dataMaxVelocity = savedMaximum;
}

// Each bad particle beside a good one, in points mode and every shader
// entry: no GL error, and the good one is drawn as ever.
TEST_F(SpriteBatchTest, DegenerateParticlesNeitherFailNorSpoilTheOthers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Vec3 position, velocity;
        double radius;
        bool goodOneSeen;  // a sphere round the camera may hide it
    };
    const Case cases[] = {
        {"radius 0", {0, 0, 0}, {1, 0, 0}, 0.0, true},
        {"negative radius", {0, 0, 0}, {1, 0, 0}, -0.5, true},
        {"huge radius", {0, 0, 0}, {1, 0, 0}, 1e30, false},
        {"NaN position", {nan, 0, 0}, {1, 0, 0}, 0.5, true},
        {"infinite position", {inf, -inf, 0}, {1, 0, 0}, 0.5, true},
        {"NaN velocity", {0, 0, 0}, {nan, nan, nan}, 0.5, true},
    };
    const float savedMaximum = dataMaxVelocity.load();
    dataMaxVelocity = 1;
    for (const Case& c : cases) {
        install({{{c.position, c.velocity}, {{1.2f, 0, 0}, {0, 0, 0}}}});
        library->clearParticleTables();
        library->buildType(typeOf(0, Kind::Sphere, {c.radius}));
        library->buildType(typeOf(1, Kind::Sphere, {0.4}));
        library->assignToParticles(system);
        system.record(0).setPatternColor(0, 1, 0);
        system.record(1).setPatternColor(1, 0, 0);
        for (int entry = -1; entry <= static_cast<int>(SphereShader::motionBlur); ++entry) {
            SCOPED_TRACE(testing::Message() << c.name << ", entry " << entry);
            system.setOption(kUsePoints, entry < 0);
            if (entry >= 0)
                chooseSphereShader(system, static_cast<SphereShader>(entry));
            frameCacheValid = false;
            draw();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            const Rgb good = at(32 + 13, 32);
            if (c.goodOneSeen) {  // red; motion blur lets the grey background through
                EXPECT_GT(good[0], good[1] + 20);
            }
            system.setOption(kTransparency, 0);
            system.setOption(kZSorted, 0);
        }
    }
    dataMaxVelocity = savedMaximum;
}

// The finest Phong program adds both lights up itself; the second one
// switched off must leave the sphere as light 0 alone lights it.
TEST_F(SpriteBatchTest, ALightSwitchedOffDoesNotLightTheFinestSpheres)
{
    install({{{{0, 0, 0}, {0, 0, 0}}}}, 1.0);
    system.record(0).setPatternColor(1, 1, 1);
    system.setOption(kUseLighting, 1);
    geometryQuality = 4;
    chooseSphereShader(system, SphereShader::phong);
    renderer->lights[0].enabled = false;
    renderer->lights[1].enabled = false;
    draw();
    save("sprite-lights-off");
    const Rgb dark = at(32, 32);
    renderer->lights[1].enabled = true;
    draw();
    const Rgb lit = at(32, 32);
    geometryQuality = 1;
    EXPECT_LT(dark[0], 40);
    EXPECT_GT(lit[0], dark[0] + 15);
}

// The order is kept while the view stays, and sorted again when it moves.
TEST_F(SpriteBatchTest, TranslucentSpritesAreSortedAgainWhenTheViewTurns)
{
    install({{{{0, 0, 1}, {0, 0, 0}}, {{0, 0, -1}, {0, 0, 0}}}}, 0.5);
    system.record(0).setPatternColor(1, 0, 0);
    system.record(1).setPatternColor(0, 1, 0);
    system.transparencyAlpha = 0.5;
    system.setOption(kTransparency, 1);
    system.setOption(kZSorted, 1);
    useSphereShader();
    for (double azimuth : {std::numbers::pi / 2, -std::numbers::pi / 2, std::numbers::pi / 2}) {
        SCOPED_TRACE(azimuth);
        camera.azimuth = azimuth;
        draw();
        const Rgb centre = at(32, 32);
        const bool fromFront = azimuth > 0;  // red nearer
        EXPECT_EQ(centre[0] > centre[1], fromFront) << int(centre[0]) << "," << int(centre[1]);
    }
}

}  // namespace
