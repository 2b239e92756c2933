// The sphere programs: every menu entry's pair builds on this GL, a bad file
// gives no program and says which file and why, and the points they draw
// look like the spheres they stand for.

#include "GLTest.h"

#include "render/SphereShaders.h"

#include <GL/glu.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

const SphereShader kEntries[] = {
    SphereShader::phong,         SphereShader::phongOutlines,       SphereShader::basic,
    SphereShader::cartoon,       SphereShader::radialSprite,        SphereShader::perspectiveCorrect,
    SphereShader::velocityGlyph, SphereShader::velocityGlyphScaled, SphereShader::motionBlur,
};

struct Point {
    float x, y, z;
    float radius;
    Rgb colour;
};

}  // namespace

// A larger picture than the other GL tests', so that a sphere's outline can
// be measured to a pixel: the camera on +z five units from the origin, one
// light from the upper left, in front.
class SphereShadersTest : public GLTest {
protected:
    static constexpr int kSide = 160;

    void SetUp() override
    {
        std::string error;
        surface = HeadlessSurface::create(kSide, kSide, 0, error);
        ASSERT_TRUE(surface) << error;
        glViewport(0, 0, kSide, kSide);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(30, 1, 1, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float light[4] = {-1, 1, 1, 0};
        const float diffuse[4] = {0.7f, 0.7f, 0.7f, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glTranslatef(0, 0, -5);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Loads an entry's pair from the program's shaders folder.
    void load(const SphereShaderFiles& files)
    {
        std::string error;
        ASSERT_TRUE(loadSphereShaders(program, files, error)) << error;
    }

    // Draws points as the sprite batches will: sprites and program point
    // size on, the radius in "psize", the viewport in the uniforms.
    void drawPoints(const std::vector<Point>& points, const float velocity[3] = nullptr)
    {
        glEnable(GL_POINT_SPRITE);
        glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
        glUseProgram(program.name());
        for (const char* name : {"viewport_mapping", "viewport_mapping_h"})
            glUniform1f(glGetUniformLocation(program.name(), name), float(kSide));
        glUniform1f(glGetUniformLocation(program.name(), "viewport_mapping_w"), float(kSide));
        const GLint psize = glGetAttribLocation(program.name(), "psize");
        ASSERT_GT(psize, 0) << "psize must not alias the vertex position";
        if (velocity)
            glMultiTexCoord3fv(GL_TEXTURE0, velocity);
        for (const Point& p : points) {
            glVertexAttrib1f(static_cast<GLuint>(psize), p.radius);
            glColor3ub(static_cast<GLubyte>(p.colour[0]), static_cast<GLubyte>(p.colour[1]),
                       static_cast<GLubyte>(p.colour[2]));
            glBegin(GL_POINTS);
            glVertex3f(p.x, p.y, p.z);
            glEnd();
        }
        glUseProgram(0);
        glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
        glDisable(GL_POINT_SPRITE);
    }

    // How far the picture is not black from the centre to the right and
    // downwards, in pixels: the outline's radius on two axes.
    std::array<int, 2> outlineRadius() const
    {
        const int c = kSide / 2;
        int right = 0;
        while (c + right < kSide && at(c + right, c) != kBlack)
            ++right;
        int down = 0;
        while (c + down < kSide && at(c, c + down) != kBlack)
            ++down;
        return {right, down};
    }

    ShaderProgram program;
};

TEST_F(SphereShadersTest, EveryEntryBuildsAtEveryQualityAndLighting)
{
    for (SphereShader entry : kEntries)
        for (int quality : {0, 3, 4})
            for (bool lighting : {true, false}) {
                const SphereShaderFiles files = sphereShaderFiles(entry, quality, lighting);
                std::string error;
                EXPECT_TRUE(loadSphereShaders(program, files, error))
                    << files.vertex << " " << files.fragment << ": " << error;
                EXPECT_GT(glGetAttribLocation(program.name(), "psize"), 0) << files.vertex;
            }
}

// Each entry draws its particle at the centre and nothing in the corners:
// a point size of nothing, or fragments kept outside the glyph, fail here.
TEST_F(SphereShadersTest, EveryEntryDrawsInsideItsPointOnly)
{
    const float velocity[3] = {0.4f, 0.2f, 0};
    // Grey, so that dark outlines show in the pictures.
    const Rgb background{64, 64, 64};
    glClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1);
    for (SphereShader entry : kEntries) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const SphereShaderFiles files = sphereShaderFiles(entry, 3, true);
        load(files);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawPoints({{0, 0, 0, 0.5f, {230, 120, 40}}}, files.velocityInput ? velocity : nullptr);
        glDisable(GL_BLEND);
        grab();
        save(std::string("sphere-shader-") + files.vertex + "-" + files.fragment);
        EXPECT_NE(at(kSide / 2, kSide / 2), background) << files.fragment;
        for (int corner : {2, kSide - 3})
            EXPECT_EQ(at(corner, corner), background) << files.fragment << " at " << corner;
    }
}

TEST_F(SphereShadersTest, PhongSphereIsLitFromTheLightInItsOwnColourAndAsLargeAsTheGeometry)
{
    const Rgb colour{200, 100, 20};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColor3ub(200, 100, 20);
    GLUquadric* quadric = gluNewQuadric();
    gluSphere(quadric, 0.5, 64, 32);
    gluDeleteQuadric(quadric);
    grab();
    save("sphere-shader-geometry");
    const std::array<int, 2> geometry = outlineRadius();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    load(sphereShaderFiles(SphereShader::phong, 3, true));
    drawPoints({{0, 0, 0, 0.5f, colour}});
    grab();
    save("sphere-shader-phong");
    const std::array<int, 2> sprite = outlineRadius();
    for (int axis : {0, 1})
        EXPECT_NEAR(sprite[axis], geometry[axis], 2) << "axis " << axis;

    // The light is up and to the left.
    const int c = kSide / 2;
    const int step = geometry[0] / 2;
    const Rgb lit = at(c - step, c - step);
    const Rgb shaded = at(c + step, c + step);
    EXPECT_GT(lit[0], shaded[0] + 60) << lit[0] << " vs " << shaded[0];
    // Unsaturated, its channels keep the particle's proportions.
    const double scale = lit[0] / 200.0;
    for (int channel : {1, 2})
        EXPECT_NEAR(lit[channel], colour[channel] * scale, 4) << "channel " << channel;
}

// Off the axis under a wide angle a sphere's outline is an ellipse that
// reaches past the square round its centre's projection: the ray-cast
// sphere covers the same pixels as the geometry there.
TEST_F(SphereShadersTest, PerspectiveCorrectSphereOffTheAxisCoversTheGeometrysPixels)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(70, 1, 1, 20);
    glMatrixMode(GL_MODELVIEW);
    const Point corner{2.5f, 2.3f, 0, 0.6f, {255, 255, 255}};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColor3ub(255, 255, 255);
    glPushMatrix();
    glTranslatef(corner.x, corner.y, corner.z);
    GLUquadric* quadric = gluNewQuadric();
    gluSphere(quadric, corner.radius, 96, 48);
    gluDeleteQuadric(quadric);
    glPopMatrix();
    grab();
    save("sphere-shader-corner-geometry");
    const std::vector<unsigned char> geometry = pixels;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    load(sphereShaderFiles(SphereShader::perspectiveCorrect, 3, true));
    drawPoints({corner});
    grab();
    save("sphere-shader-corner-sprite");
    int covered = 0;
    int differ = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * kSide + x) * 3;
            const bool inGeometry = geometry[i] + geometry[i + 1] + geometry[i + 2] > 0;
            covered += inGeometry;
            differ += inGeometry != (at(x, y) != kBlack);
        }
    ASSERT_GT(covered, 300);
    // Only the outline's pixels may go either way.
    EXPECT_LT(differ, covered / 20) << differ << " of " << covered;
}

// Two spheres of the same size side by side, overlapping: exact depths cut
// them along the plane between them whichever is drawn first. Depth from
// the point alone would give the overlap to one of them.
TEST_F(SphereShadersTest, PerspectiveCorrectSpheresCutEachOther)
{
    const Point red{-0.3f, 0, 0, 0.5f, {255, 0, 0}};
    const Point green{0.3f, 0, 0, 0.5f, {0, 255, 0}};
    load(sphereShaderFiles(SphereShader::perspectiveCorrect, 3, true));
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const int c = kSide / 2;
    for (bool redFirst : {true, false}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawPoints(redFirst ? std::vector<Point>{red, green} : std::vector<Point>{green, red});
        grab();
        save(redFirst ? "sphere-shader-cut-red-first" : "sphere-shader-cut-green-first");
        for (int y : {c - 10, c, c + 10}) {
            const Rgb left = at(c - 4, y);
            const Rgb right = at(c + 4, y);
            EXPECT_TRUE(left[0] > 20 && left[1] == 0) << redFirst << " left at " << y;
            EXPECT_TRUE(right[1] > 20 && right[0] == 0) << redFirst << " right at " << y;
        }
    }
}

// A bad file gives no program and one message naming it, with GL's log
// when it does not compile.
TEST_F(SphereShadersTest, BadFilesGiveNoProgramAndSayWhich)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "granulux-sphere-shaders";
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    };
    const std::filesystem::path good = write("Good.vert", "void main() { gl_Position = ftransform(); }");
    const std::filesystem::path goodFragment = write("Good.frag", "void main() { gl_FragColor = vec4(1.0); }");
    const std::filesystem::path empty = write("Empty.frag", "");
    const std::filesystem::path broken = write("Broken.frag", "void main() { gl_FragColor = vec4(; }");
    const std::filesystem::path huge = write("Huge.frag", std::string((1 << 20) + 1, ' '));
    const std::filesystem::path missing = folder / "Missing.vert";
    const std::filesystem::path brokenVertex = write("Broken.vert", "void main() { gl_Position = ; }");
    const std::filesystem::path noMain = write("NoMain.vert", "void notMain() {}");

    struct Case {
        std::filesystem::path vertex;
        std::filesystem::path fragment;
        std::filesystem::path named;
        const char* says;
    };
    const Case cases[] = {
        {missing, goodFragment, missing, "cannot be read"},
        {good, empty, empty, "is empty"},
        {good, huge, huge, "over 1 MB"},
        {good, broken, broken, "error"},
        {brokenVertex, goodFragment, brokenVertex, "error"},
        {noMain, goodFragment, noMain, "link"},
    };
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(loadShaderPair(program, good, goodFragment, error)) << error;
        EXPECT_FALSE(loadShaderPair(program, c.vertex, c.fragment, error)) << c.named;
        EXPECT_FALSE(program) << c.named;
        EXPECT_EQ(error.find(c.named.string()), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::filesystem::remove_all(folder);
}
