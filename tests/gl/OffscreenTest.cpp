// Off-screen pictures of the scene renderer's frame, larger than the 64 x 64
// window surface: a white sphere at the centre and a red one above it, the
// camera on +z looking at the origin from five units.

#include "SceneTest.h"

#include "DecodedPng.h"

#include "output/AviWriter.h"
#include "output/FrameCapture.h"
#include "output/FrameImageWriter.h"
#include "output/OffscreenRender.h"
#include "render/gl/GLCapabilities.h"

#include "data/TestFiles.h"

#include <png.h>

#include <filesystem>
#include <numbers>

namespace {

// What the window had bound before an off-screen render.
struct Bindings {
    GLint draw = 0;
    GLint read = 0;
    GLint viewport[4] = {};

    static Bindings current()
    {
        Bindings b;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &b.draw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &b.read);
        glGetIntegerv(GL_VIEWPORT, b.viewport);
        return b;
    }

    bool operator==(const Bindings& o) const
    {
        return draw == o.draw && read == o.read && std::equal(viewport, viewport + 4, o.viewport);
    }
};

const Rgb kBackground{51, 51, 51};
const Rgb kRed{255, 0, 0};

class OffscreenTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        limits = surface->capabilities();
        // White at the centre, red above it.
        install({{{{0, 0, 0}, {0, 0, 0}}, {{0, 1.2f, 0}, {0, 0, 0}}}});
        system.record(1).setPatternColor(1, 0, 0);
        writer.setBaseName(dir.file("shot"));
        // A viewport of its own, to see it come back.
        glViewport(3, 4, 50, 40);
    }

    bool render(int width, int height, int samples)
    {
        error.clear();
        return renderOffscreen(view, width, height, samples, error);
    }

    TempDir dir;
    FrameImageWriter writer;
    CaptureFlags flags;
    // Filled once the surface exists.
    GLCapabilities limits;
    AviWriter film;
    OffscreenView view{
        camera.aspect, [this] { renderer->drawFrame(0, true, camera.PrepareView()); }, flags, writer, film, limits};
    std::string error;
};

// Pixels that are not background within `reach` of the centre along a line.
int span(const DecodedPng& p, int cx, int cy, int dx, int dy, int reach)
{
    int count = 0;
    for (int i = -reach; i <= reach; ++i)
        count += p.at(cx + i * dx, cy + i * dy) != kBackground;
    return count;
}

}  // namespace

TEST_F(OffscreenTest, FourSamplesAt1000x700WriteTheWholePictureTopRowFirst)
{
    const Bindings before = Bindings::current();
    ASSERT_TRUE(render(1000, 700, 4)) << error;
    EXPECT_EQ(camera.aspect, 1.0);
    EXPECT_TRUE(Bindings::current() == before);
    EXPECT_EQ(writer.fileNumber(), 2);

    DecodedPng p = decodePng(dir.file("shot000001.png"));
    ASSERT_EQ(p.width, 1000);
    ASSERT_EQ(p.height, 700);
    EXPECT_EQ(p.at(500, 350), kWhite);
    for (auto [x, y] : {std::pair{0, 0}, {999, 0}, {0, 699}, {999, 699}, {500, 482}})
        EXPECT_EQ(p.at(x, y), kBackground) << x << "," << y;
    // 1.2 units up at five units with a 65 degree view: 132 rows above.
    EXPECT_EQ(p.at(500, 350 - 132), kRed);
    // Drawn at the picture's aspect, the sphere stays round.
    int across = span(p, 500, 350, 1, 0, 90);
    int down = span(p, 500, 350, 0, 1, 90);
    EXPECT_GT(across, 50);
    EXPECT_NEAR(across, down, 3);
}

TEST_F(OffscreenTest, WithoutSamplesTheSamePictureHasHardEdges)
{
    ASSERT_TRUE(render(200, 140, 0)) << error;
    ASSERT_TRUE(render(200, 140, 4)) << error;
    DecodedPng hard = decodePng(dir.file("shot000001.png"));
    DecodedPng smooth = decodePng(dir.file("shot000002.png"));
    ASSERT_EQ(hard.width, 200);
    ASSERT_EQ(hard.height, 140);
    EXPECT_EQ(hard.at(100, 70), kWhite);
    EXPECT_EQ(hard.at(100, 70), smooth.at(100, 70));
    EXPECT_EQ(hard.at(0, 0), kBackground);
    // Only the resolved samples blend the sphere's rim into the background.
    EXPECT_NE(hard.rgb, smooth.rgb);
}

TEST_F(OffscreenTest, RefusedRequestsLeaveNoFileAndTheViewAsItWas)
{
    GLint largest = 0;
    GLint mostSamples = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    glGetIntegerv(GL_MAX_SAMPLES, &mostSamples);
    struct Case {
        const char* what;
        int width;
        int height;
        int samples;
        std::string baseName;
    };
    const Case cases[] = {
        {"wider than the driver allows", largest + 1, 10, 0, dir.file("shot")},
        {"taller than the driver allows", 10, largest + 1, 4, dir.file("shot")},
        {"no height", 10, 0, 0, dir.file("shot")},
        {"more samples than offered", 10, 10, mostSamples + 1, dir.file("shot")},
        {"a folder that does not exist", 10, 10, 4, dir.file("missing/shot")},
    };
    const Bindings before = Bindings::current();
    for (const Case& c : cases) {
        writer.setBaseName(c.baseName);
        EXPECT_FALSE(render(c.width, c.height, c.samples)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(camera.aspect, 1.0) << c.what;
        EXPECT_TRUE(Bindings::current() == before) << c.what;
        EXPECT_EQ(writer.fileNumber(), 1) << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("")));
}
