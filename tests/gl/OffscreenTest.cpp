// Off-screen pictures of the scene renderer's frame, larger than the 64 x 64
// window surface: a white sphere at the centre and a red one above it, the
// camera on +z looking at the origin from five units.

#include "GLTest.h"

#include "FrameCapture.h"
#include "FrameImageWriter.h"
#include "GLListBackend.h"
#include "MarkerCrossLists.h"
#include "OffscreenRender.h"
#include "OrbitCamera.h"
#include "ParticleSystem.h"
#include "RenderSettings.h"
#include "SceneRenderer.h"
#include "SetAllToSpheres.h"
#include "ShapeLibrary.h"

#include "data/TestFiles.h"

#include <png.h>

#include <filesystem>
#include <numbers>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    Rgb at(int x, int y) const
    {
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Decoded as stored, top row first; empty when unreadable.
Picture decodePng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
        return {};
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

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

class OffscreenTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        saved = renderSettings;
        lists = std::make_unique<GLListBackend>(*surface);
        library = std::make_unique<ShapeLibrary>(lists.get());
        BuildMarkerCrossLists();
        camera.SetViewDefaults();
        camera.SetDistance(5);
        camera.minZ = 0.1;
        camera.maxZ = 100;
        camera.azimuth = std::numbers::pi / 2;
        camera.polar = std::numbers::pi / 2;
        camera.aspect = 1;
        renderer = std::make_unique<SceneRenderer>(camera, system);
        renderer->initGLState();
        system.setOption(kUseTextures, 0);
        installSpheres();
        writer.setBaseName(dir.file("shot"));
        // A viewport of its own, to see it come back.
        glViewport(3, 4, 50, 40);
    }

    void TearDown() override { renderSettings = saved; }

    void installSpheres()
    {
        FrameStore* store = createFrameStore(2);
        ParticleRecords records(store, 2, 0.01f);
        float identity[4] = {1, 0, 0, 0};
        records[0].appendFrame({0, 0, 0}, identity, {0, 0, 0}, {0, 0, 0});
        records[1].appendFrame({0, 1.2f, 0}, identity, {0, 0, 0}, {0, 0, 0});
        system.installParticles(std::move(records), store);
        system.setFrameCount(1);
        setAllToSpheres(*library, system, 0.3);
        system.record(1).setPatternColor(1, 0, 0);
    }

    bool render(int width, int height, int samples)
    {
        error.clear();
        return renderOffscreen(view, width, height, samples, error);
    }

    RenderSettings saved;
    std::unique_ptr<GLListBackend> lists;
    std::unique_ptr<ShapeLibrary> library;
    DataLock lock;
    ParticleSystem system{lock};
    OrbitCamera camera;
    std::unique_ptr<SceneRenderer> renderer;
    TempDir dir;
    FrameImageWriter writer;
    CaptureFlags flags;
    OffscreenView view{camera, [this] { renderer->drawFrame(0, true); }, flags, writer};
    std::string error;
};

// Pixels that are not background within `reach` of the centre along a line.
int span(const Picture& p, int cx, int cy, int dx, int dy, int reach)
{
    int count = 0;
    for (int i = -reach; i <= reach; ++i)
        count += p.at(cx + i * dx, cy + i * dy) != kBackground;
    return count;
}

}

TEST_F(OffscreenTest, FourSamplesAt1000x700WriteTheWholePictureTopRowFirst)
{
    const Bindings before = Bindings::current();
    ASSERT_TRUE(render(1000, 700, 4)) << error;
    EXPECT_EQ(camera.aspect, 1.0);
    EXPECT_TRUE(Bindings::current() == before);
    EXPECT_EQ(writer.fileNumber(), 2);

    Picture p = decodePng(dir.file("shot000001.png"));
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
    Picture hard = decodePng(dir.file("shot000001.png"));
    Picture smooth = decodePng(dir.file("shot000002.png"));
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
