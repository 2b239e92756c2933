// The view's picture cycle on a headless surface: load, play, save.

#include "GLTest.h"

#include "DecodedPng.h"
#include "output/DecodedFilm.h"

#include "data/DataMaxima.h"
#include "data/ParticleRecord.h"
#include "render/GLWindow.h"
#include "viewer/SceneViewSupport.h"
#include "viewer/ViewController.h"

#include <png.h>

#include <filesystem>
#include <numbers>

namespace {

class SceneViewDrawTest : public ::testing::Test {
protected:
    static constexpr int kW = 320, kH = 160;

    void SetUp() override
    {
        std::string error;
        surface = HeadlessSurface::create(kW, kH, 0, error);
        ASSERT_TRUE(surface) << error;
        window = std::make_unique<GLWindow>(*surface);
        ASSERT_TRUE(window->InitGL());
        window->Resize(kW, kH);
        view.InitGL(*window, *surface);
    }

    // Pictures until the load is reported (fails after a minute).
    void drawUntilLoaded()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (view.jobs.dataLoader && std::chrono::steady_clock::now() < deadline) {
            view.DrawScene();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(view.jobs.dataLoader) << "the load was not reported";
    }

    // A run of four frames loaded, playing, recorded into run.avi of the view's size.
    void recordPlaybackIntoAFilm()
    {
        view.StartLoad(dir.write("run.dat", particleRun(4, 2)), false);
        drawUntilLoaded();
        view.options.recordFrames = true;
        view.options.saveAviFrames = true;
        view.options.saveImageFiles = false;
        view.aviWriter.setFileName(dir.file("run.avi"));
        view.aviWriter.setSize(kW, kH);
        view.playback.paused = false;
    }

    // Bright pixels in the bottom-left corner, where the overlay writes.
    static int litCorner(const std::vector<unsigned char>& rgb)
    {
        int n = 0;
        for (int y = kH - 40; y < kH; ++y)
            for (int x = 0; x < kW / 2; ++x)
                n += rgb[(static_cast<std::size_t>(y) * kW + x) * 3 + 1] > 128;
        return n;
    }

    // How much of the picture is not the background's grey: the pixels,
    // and the box around them as shares of the picture's width and height.
    struct Coverage {
        double pixels = 0;
        double width = 0;
        double height = 0;
        // The middle of that box, as shares of the picture (y down).
        double middleX = 0;
        double middleY = 0;
    };
    static Coverage coverage(const std::vector<unsigned char>& rgb)
    {
        int n = 0, left = kW, right = -1, top = kH, bottom = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * kW + x) * 3];
                if (std::abs(p[0] - 51) + std::abs(p[1] - 51) + std::abs(p[2] - 51) <= 12)
                    continue;
                ++n;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        if (n == 0)
            return {};
        return {double(n) / (kW * kH), double(right - left + 1) / kW, double(bottom - top + 1) / kH,
                (left + right + 1) / 2.0 / kW, (top + bottom + 1) / 2.0 / kH};
    }

    // Loads a run to its end and draws it without the overlay.
    Coverage loadAndDraw(const std::string& run, const std::string& name = "run.dat")
    {
        view.showOverlay = false;
        view.StartLoad(dir.write(name, run), false);
        drawUntilLoaded();
        view.RequestRedraw();
        EXPECT_TRUE(view.DrawScene());
        EXPECT_TRUE(surface->swapBuffers());
        return coverage(surface->readPixels());
    }

    DisplayDefaults defaults;
    std::unique_ptr<HeadlessSurface> surface;
    std::unique_ptr<GLWindow> window;
    ScriptedPlatform platform;
    SceneView view{platform};
    TempDir dir;
};

TEST_F(SceneViewDrawTest, LoadsPlaysAndSavesWithoutTheOverlay)
{
    EXPECT_EQ(view.camera.distance, 600);
    view.StartLoad(dir.write("run.dat", particleRun(3, 2)), false);
    drawUntilLoaded();
    EXPECT_EQ(view.status.text.rfind("File load completed in ", 0), 0u) << view.status.text;
    EXPECT_EQ(view.camera.aspect, 2.0);

    view.playback.paused = false;
    ASSERT_TRUE(view.DrawScene());
    EXPECT_EQ(view.playback.currentFrame, 1);

    view.imageSaver.setBaseName(dir.file("shot"));
    view.saveFrameRequest = true;
    ASSERT_TRUE(view.DrawScene());
    EXPECT_EQ(view.playback.currentFrame, 2);
    EXPECT_FALSE(view.saveFrameRequest);
    ASSERT_TRUE(surface->swapBuffers());
    std::vector<unsigned char> shown = surface->readPixels();
    std::vector<unsigned char> saved = decodePng(dir.file("shot000001.png")).rgb;
    ASSERT_EQ(saved.size(), shown.size());
    // The frame line and the message are on the screen, not in the file.
    EXPECT_GT(litCorner(shown), 20);
    EXPECT_EQ(litCorner(saved), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("shot000002.png")));
}

// A frame that cannot be saved says so on the message line instead of
// being lost without a word; the number stays for the next try.
TEST_F(SceneViewDrawTest, AFrameThatCannotBeSavedSaysWhy)
{
    view.StartLoad(dir.write("run.dat", particleRun(2, 2)), false);
    drawUntilLoaded();
    view.imageSaver.setBaseName(dir.file("gone/shot"));
    view.saveFrameRequest = true;
    ASSERT_TRUE(view.DrawScene());
    EXPECT_NE(view.status.text.find("gone/shot000001.png"), std::string::npos) << view.status.text;
    EXPECT_EQ(view.imageSaver.fileNumber(), 1);
}

// Playing while recording appends every frame shown to the film; a film of
// another size than the view says why it takes nothing.
TEST_F(SceneViewDrawTest, RecordedPlaybackAppendsEachFrameToTheFilm)
{
    recordPlaybackIntoAFilm();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(view.DrawScene());
    EXPECT_EQ(view.aviWriter.framesWritten(), 3);
    ASSERT_TRUE(view.aviWriter.close()) << view.aviWriter.error();
    DecodedFilm film = decodeFilm(dir.file("run.avi"));
    EXPECT_EQ(film.frames, 3);
    EXPECT_EQ(film.width, kW);

    view.aviWriter.setSize(kW + 1, kH);
    view.SetFrame(0);
    ASSERT_TRUE(view.DrawScene());
    EXPECT_NE(view.status.text.find("not recorded"), std::string::npos) << view.status.text;
    EXPECT_FALSE(view.aviWriter.isOpen());
}

// Cancel in the codec chooser stops the recording: the chooser is not asked
// again for every frame played, and the message line says why nothing records.
TEST_F(SceneViewDrawTest, CancellingTheCodecStopsTheRecording)
{
    platform.chooseCodec = false;
    recordPlaybackIntoAFilm();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(view.DrawScene());
    EXPECT_EQ(platform.codecPrompts.size(), 1u);
    EXPECT_FALSE(view.options.saveAviFrames);
    EXPECT_EQ(view.status.text.rfind("Film recording stopped: no codec was chosen", 0), 0u) << view.status.text;
    EXPECT_FALSE(std::filesystem::exists(dir.file("run.avi")));
}

TEST_F(SceneViewDrawTest, SuspendedOrTooSoonDrawsNothing)
{
    view.options.suspendDrawing = true;
    view.playback.paused = false;
    EXPECT_TRUE(view.DrawScene());
    EXPECT_EQ(view.playback.currentFrame, 0);
    EXPECT_TRUE(view.playback.fpsWindow.empty());

    view.options.suspendDrawing = false;
    view.SetMaxSpeed(1);
    ASSERT_TRUE(view.DrawScene());
    view.redrawRequested = false;
    EXPECT_FALSE(view.DrawScene());
    // The window asking for a picture is a redraw request.
    window->drawing = true;
    EXPECT_TRUE(view.DrawScene());
    EXPECT_FALSE(window->drawing);
}

TEST_F(SceneViewDrawTest, RenderFrameOffscreenAsksThreeNumbersAndSavesThatSize)
{
    view.StartLoad(dir.write("run.dat", particleRun(1, 2)), false);
    drawUntilLoaded();
    view.imageSaver.setBaseName(dir.file("big"));
    platform.numberAnswers = {1000, 700, 4};
    ASSERT_TRUE(view.OnCommand(32858));
    EXPECT_EQ(platform.numberPrompts, (std::vector<std::string>{"X Dimension", "Y Dimension", "Anti-Aliasing Level"}));
    DecodedPng png = decodePng(dir.file("big000001.png"));
    EXPECT_EQ(png.width, 1000);
    EXPECT_EQ(png.height, 700);
    EXPECT_TRUE(platform.messageBoxes.empty());
    // The window's picture is drawn at its own aspect again.
    ASSERT_TRUE(view.DrawScene());
    EXPECT_EQ(view.camera.aspect, 2.0);
}

// The large picture goes to the film when the sizes match; otherwise the
// picture is still saved and only the film says it took nothing.
TEST_F(SceneViewDrawTest, RenderFrameOffscreenAppendsToAFilmOfItsSize)
{
    view.StartLoad(dir.write("run.dat", particleRun(1, 2)), false);
    drawUntilLoaded();
    view.imageSaver.setBaseName(dir.file("big"));
    view.options.saveAviFrames = true;
    view.aviWriter.setFileName(dir.file("big.avi"));
    view.aviWriter.setSize(1000, 700);
    platform.numberAnswers = {1000, 700, 0, 1000, 702, 0};
    ASSERT_TRUE(view.OnCommand(32858));
    EXPECT_EQ(view.aviWriter.framesWritten(), 1);
    ASSERT_TRUE(view.OnCommand(32858));
    EXPECT_TRUE(platform.messageBoxes.empty());
    EXPECT_NE(view.status.text.find("not recorded"), std::string::npos) << view.status.text;
    EXPECT_TRUE(std::filesystem::exists(dir.file("big000002.png")));
    ASSERT_TRUE(view.aviWriter.close());
    EXPECT_EQ(decodeFilm(dir.file("big.avi")).frames, 1);
}

TEST_F(SceneViewDrawTest, RenderFrameOffscreenCancelledOrTooLarge)
{
    view.imageSaver.setBaseName(dir.file("big"));
    // A cancelled first prompt still shows the other two, then nothing.
    platform.numberAnswers.clear();
    view.OnCommand(32858);
    EXPECT_EQ(platform.numberPrompts.size(), 3u);
    EXPECT_TRUE(platform.messageBoxes.empty());
    // Beyond what the driver can allocate: a message and no file at all.
    platform.numberAnswers = {1 << 20, 64, 0};
    view.OnCommand(32858);
    ASSERT_EQ(platform.messageBoxes.size(), 1u);
    EXPECT_EQ(platform.messageBoxes[0].second, "Failed to render to image!");
    EXPECT_FALSE(std::filesystem::exists(dir.file("big000001.png")));
    EXPECT_EQ(view.imageSaver.fileNumber(), 1);
}

// The positioner modes show the point being moved as an arrow with a dot
// in the mode's colour; no other mode draws it. Every moved point sits at
// (-1.5, 1, 0), and the arrow runs to the origin.
TEST_F(SceneViewDrawTest, PositionerModesShowTheirHandle)
{
    view.camera.SetDistance(5);
    view.camera.azimuth = std::numbers::pi / 2;  // on +z, looking at the origin
    view.camera.polar = std::numbers::pi / 2;
    const Vec3 moved{-1.5f, 1, 0};
    renderSettings.conePosition = moved;
    renderSettings.coneTarget = {0, 0, 0};
    view.lights[0].position = view.lights[1].position = moved;
    // Where the arrow's middle and its start land in the picture.
    const int midX = 139, midY = 66, startX = 118, startY = 52;
    auto picture = [&](int mode) {
        view.viewController->SetInteractionMode(mode);
        view.RequestRedraw();
        EXPECT_TRUE(view.DrawScene());
        EXPECT_TRUE(surface->swapBuffers());
        return surface->readPixels();
    };
    auto pixel = [](const std::vector<unsigned char>& rgb, int x, int y) {
        std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 3;
        return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
    };
    const struct {
        int mode;
        Rgb dot;
    } positioners[] = {
        {ModeMoveConePosition, {0, 0, 255}},
        {ModeMoveConeTarget, {0, 0, 255}},
        {ModeMoveLight1, {26, 230, 0}},
        {ModeMoveLight2, {0, 153, 51}},
    };
    // Plain lines below quality 3, smoothed and blended from there; the
    // fixture's quality 1 last.
    for (int quality : {4, 1}) {
        geometryQuality = quality;
        for (const auto& c : positioners) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << ", mode " << c.mode);
            std::vector<unsigned char> rgb = picture(c.mode);
            EXPECT_EQ(pixel(rgb, midX, midY), kWhite);
            bool dot = false;
            for (int y = startY - 2; y <= startY + 2; ++y)
                for (int x = startX - 2; x <= startX + 2; ++x)
                    dot = dot || pixel(rgb, x, y) == c.dot;
            EXPECT_TRUE(dot);
        }
    }
    const Rgb background{51, 51, 51};
    for (int mode : {ModeNavigate, ModePickMark, ModePickHide, ModeSelectRegion}) {
        SCOPED_TRACE(mode);
        std::vector<unsigned char> rgb = picture(mode);
        EXPECT_EQ(pixel(rgb, midX, midY), background);
        EXPECT_EQ(pixel(rgb, startX, startY), background);
    }
}

// The first contact with a run whose size the stored camera does not suit:
// a run of a few millimetres after a camera at distance 600, and one of
// about a kilometre, off the origin, after a camera framed for a metre. The
// run fills most of the picture, in its middle.
TEST_F(SceneViewDrawTest, AFreshRunTheStoredCameraHardlyShowsIsFramed)
{
    struct Case {
        const char* what;
        CameraSettings stored;
        std::string run;
    } cases[] = {
        {"millimetres", {600, 0.1, 750}, particleCube(6, 0.004, -0.002)},
        {"a kilometre", {5.2, 0.017, 87}, particleCube(6, 900, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.camera.UseSettings(c.stored);
        Coverage seen = loadAndDraw(c.run);
        // The markers stop short of the box with the particles' room.
        EXPECT_GT(seen.pixels, 0.05);
        EXPECT_GT(std::max(seen.height, seen.width), 0.6);
        EXPECT_LT(std::max(seen.height, seen.width), 0.95);
        EXPECT_NEAR(seen.middleX, 0.5, 0.05);
        EXPECT_NEAR(seen.middleY, 0.5, 0.05);
        view.OnTimer(StatusLine::kMessageTimer);
        EXPECT_EQ(view.status.text, "Camera framed to the run; press A to do this again.");
    }
}

// A column 5 mm tall, off the origin, standing along z as LIGGGHTS runs
// stand: a dump opens z-up, so it stands upright in the middle of the
// picture; our own format keeps y up unless the run is told otherwise.
TEST_F(SceneViewDrawTest, AZUpColumnOffTheOriginStandsUpright)
{
    std::string dump = "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n26\nITEM: BOX BOUNDS pp pp pp\n"
                       "0 1\n0 1\n0 1\nITEM: ATOMS id type x y z radius\n";
    std::string ours = "* 0\n";
    char line[160];
    for (int i = 0; i < 26; ++i) {
        double z = 0.3 + 0.0002 * i;
        std::snprintf(line, sizeof line, "%d 1 0.5 0.6 %.9g 0.0001\n", 58 + i, z);
        dump += line;
        std::snprintf(line, sizeof line, "0.5 0.6 %.9g 1 0 0 0 0 0 0 0 0 0\n", z);
        ours += line;
    }
    struct Case {
        const char* what;
        std::string name, text;
        int upForRun;
        bool upright;
    } cases[] = {
        {"a dump", "column.dump", dump, -1, true},
        {"our format", "column.dat", ours, -1, false},
        {"our format, -up z", "column.dat", ours, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.camera.SetViewDefaults();
        view.upAxisForRun = c.upForRun;
        Coverage seen = loadAndDraw(c.text, c.name);
        EXPECT_EQ(seen.height > 3 * seen.width, c.upright) << seen.width << " x " << seen.height;
        // The target is the column's middle; seen from above, its near top
        // looks larger than its far foot.
        EXPECT_NEAR(seen.middleX, 0.5, 0.05);
        EXPECT_NEAR(seen.middleY, 0.5, 0.1);
        EXPECT_GT(std::max(seen.height, seen.width), 0.5);
    }
}

TEST_F(SceneViewDrawTest, ACameraThatShowsTheRunStays)
{
    Coverage seen = loadAndDraw(particleCube(6, 200, -100));
    EXPECT_EQ(view.camera.distance, 600);
    EXPECT_GT(seen.height, 0.25);
    view.OnTimer(StatusLine::kMessageTimer);
    EXPECT_EQ(view.status.text, "");
}

}  // namespace

// The band texture, the marker-cross lists and the fonts go with the view
// and the window that made them, while the surface's context lives.
TEST(SceneViewGLObjects, GoWithTheViewAndTheWindow)
{
    DisplayDefaults defaults;
    std::string error;
    auto surface = HeadlessSurface::create(64, 64, 0, error);
    ASSERT_TRUE(surface) << error;
    auto window = std::make_unique<GLWindow>(*surface);
    ASSERT_TRUE(window->InitGL());
    ScriptedPlatform platform;
    auto view = std::make_unique<SceneView>(platform);
    view->InitGL(*window, *surface);
    GLint band = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &band);
    const GLuint crosses = static_cast<GLuint>(markerCrossLists);
    const GLuint font = window->fontListBase();
    ASSERT_TRUE(glIsTexture(static_cast<GLuint>(band)));
    ASSERT_TRUE(glIsList(crosses) && glIsList(font));

    view.reset();
    EXPECT_FALSE(glIsTexture(static_cast<GLuint>(band)));
    EXPECT_FALSE(glIsList(crosses));
    EXPECT_EQ(markerCrossLists, 0);
    EXPECT_TRUE(glIsList(font));
    window.reset();
    EXPECT_FALSE(glIsList(font));
}
