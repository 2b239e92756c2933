// The application's start-up, idle loop body and exit, on a headless surface.

#include "app/ViewerApp.h"
#include "analysis/Gradient.h"
#include "app/FileSettingsStore.h"
#include "platform/headless/HeadlessSurface.h"
#include "render/GLWindow.h"
#include "render/GraphWindow.h"
#include "viewer/SceneViewSupport.h"
#include "viewer/Settings.h"

#include <sstream>

namespace {

// Counts what the loop asks of the surface; can refuse to be made current.
class CountingSurface : public GLSurface {
public:
    explicit CountingSurface(HeadlessSurface& inner) : inner_(inner) {}
    // The call is counted even when it is refused, and a refusal never reaches the inner surface.
    bool makeCurrent() override { return ++currents, current && inner_.makeCurrent(); }
    bool swapBuffers() override { return ++swaps, inner_.swapBuffers(); }
    int width() const override { return inner_.width(); }
    int height() const override { return inner_.height(); }

    int currents = 0;
    int swaps = 0;
    bool current = true;

private:
    HeadlessSurface& inner_;
};

// Builds the surface, the counting wrapper and the GL window in that order, since each refers to
// the one before. The application is not started here: a test first writes the files or settings
// it needs, then calls start with its command line, and from there drives the program by hand
// through idlePass or PollJobs.
class ViewerAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        headless = HeadlessSurface::create(64, 48, 0, error);
        // A failed assertion in SetUp keeps the test body from running, so no test goes on without
        // a surface.
        ASSERT_TRUE(headless) << error;
        surface = std::make_unique<CountingSurface>(*headless);
        window = std::make_unique<GLWindow>(*surface);
        ASSERT_TRUE(window->InitGL());
        window->Resize(64, 48);
    }

    void start(const std::vector<std::string>& args) { app.start(*window, *surface, parseCommandLine(args)); }

    // The surfaces outlive the view, whose GL objects need the context.
    DisplayDefaults defaults;
    TempDir dir;
    std::unique_ptr<HeadlessSurface> headless;
    std::unique_ptr<CountingSurface> surface;
    std::unique_ptr<GLWindow> window;
    // Its path comes from dir, so dir has to be declared earlier.
    FileSettingsStore settings{dir.file("config")};
    ScriptedPlatform platform;
    std::ostringstream log;
    // Declared last, so it is built after the platform, settings and log it is given, and
    // destroyed before them.
    ViewerApp app{platform, settings, log};
};

TEST_F(ViewerAppTest, EachPictureIsShownRightBeforeTheNextIsDrawn)
{
    start({});
    EXPECT_EQ(app.idlePass(*surface), ViewerApp::Pass::Drawn);
    EXPECT_EQ(surface->swaps, 1);  // the set-up's picture
    // With a speed limit only a requested picture is due, and what was not
    // drawn is not shown.
    app.view.SetMaxSpeed(0.001);
    // Counting the last tick from now keeps a timed picture from falling due during the test, so
    // the next Drawn comes from the request alone.
    app.view.playback.lastTickTime = SceneView::Clock::now();
    app.view.RequestRedraw();
    EXPECT_EQ(app.idlePass(*surface), ViewerApp::Pass::Drawn);
    EXPECT_EQ(app.idlePass(*surface), ViewerApp::Pass::NothingDue);
    EXPECT_EQ(app.idlePass(*surface), ViewerApp::Pass::NothingDue);
    // Three pictures were drawn, by the set-up and the first two passes, and each was swapped
    // once; passes with nothing due add no swaps of their own.
    EXPECT_EQ(surface->swaps, 3);
}

TEST_F(ViewerAppTest, SuspendedDrawingStopsTheLoopAndAFailedContextEndsIt)
{
    start({});
    app.view.OnCommand(32831);
    int currents = surface->currents;
    EXPECT_EQ(app.idlePass(*surface), ViewerApp::Pass::Stopped);
    // A stopped pass returns before it asks for the context.
    EXPECT_EQ(surface->currents, currents);
    // The same command again lifts the suspension; otherwise the pass below would report Stopped
    // and never reach the failing context.
    app.view.OnCommand(32831);
    surface->current = false;
    EXPECT_EQ(app.idlePass(*surface), ViewerApp::Pass::Failed);
}

TEST_F(ViewerAppTest, CommandLineLoadsNamesImagesAndSizesTheWindow)
{
    std::string data = dir.write("run.dat", particleRun(2, 3));
    start({"-f", data, "-o", dir.file("shots/run"), "-noascii", "-x", "640", "-cam", "1", "2", "3", "0", "0", "0"});
    // start only begins the load; the job stays in place until it is polled.
    EXPECT_TRUE(app.view.jobs.dataLoader);
    EXPECT_EQ(app.view.imageSaver.baseName(), dir.file("shots/run"));
    EXPECT_FALSE(app.view.imageSaver.asciiDump());
    // Only -x is given, so 640 replaces the width while the height keeps a value of its own.
    EXPECT_EQ(platform.resizes, (std::vector<std::pair<int, int>>{{640, 768}}));
    EXPECT_FALSE(app.view.camera.orbit);
}

TEST_F(ViewerAppTest, ShaderAndPointsOptionsSetTheWindowsModesAndTheirChecks)
{
    std::string data = dir.write("run.dat", particleRun(2, 3));
    std::string xml = dir.write("scene.xml",
                                "<scene><particleset><particle count=\"3\"><sphere><radius>0.5</radius></sphere>"
                                "</particle></particleset></scene>");
    start({"-f", data, "-d", xml, "-shader", "velocity-glyph", "-points"});
    // PollJobs clears dataLoader once the load has ended, which is what ends this loop.
    while (app.view.jobs.dataLoader)
        app.view.PollJobs();
    app.idlePass(*surface);
    const ParticleSystem& system = app.view.particleSystem;
    EXPECT_NE(system.getOption(kSphereShader), 0);
    EXPECT_NE(system.getOption(kUsePoints), 0);
    EXPECT_STREQ(renderSettings.sphereShader.fragment, "Vector.frag");
    EXPECT_TRUE(platform.checks[32859]);  // Use Sphere Shader
    EXPECT_TRUE(platform.checks[145]);    // Use Points
    // renderSettings is global, so the shader chosen here would carry over into later tests. The
    // checks above are EXPECTs, which go on after a failure, so this line is still reached.
    renderSettings = RenderSettings{};
}

TEST_F(ViewerAppTest, ADescriptorGivenWithARunIsAppliedOnceTheRunIsRead)
{
    std::string data = dir.write("run.dat", particleRun(2, 3));
    std::string xml = dir.write("scene.xml",
                                "<scene><particleset><particle count=\"3\"><sphere><radius>0.5</radius></sphere>"
                                "</particle></particleset></scene>");
    // The descriptor comes first on the command line, yet it has to wait: its shapes go to
    // particles that exist only after the run is read.
    start({"-d", xml, "-f", data});
    EXPECT_TRUE(app.view.status.text.empty() || app.view.status.text == "Started file loading.");
    while (app.view.jobs.dataLoader)
        app.view.PollJobs();
    EXPECT_EQ(app.view.status.text, "XML Parsing complete.");
    // Record 2 is the last of the three particles the descriptor's count covers.
    EXPECT_NE(app.view.particleSystem.record(2).shapeLists, markerCrossLists);
}

TEST_F(ViewerAppTest, AnIncompleteCommandLineKeepsItsEarlierOptionsOnly)
{
    std::string data = dir.write("run.dat", particleRun(2, 3));
    start({"-f", data, "-vector", "1", "-cam", "1", "2", "3"});
    // -f also stands before the faulty -cam, but no load is begun; of the earlier options, the
    // vector mode is what takes effect.
    EXPECT_FALSE(app.view.jobs.dataLoader);
    EXPECT_EQ(app.view.status.text, "-cam: needs 6 values");
    EXPECT_TRUE(platform.resizes.empty());
    EXPECT_NE(app.view.particleSystem.getOption(kDrawTransVectors), 0);
}

// A processed command line loads the settings a second time; the message
// still comes once.
TEST_F(ViewerAppTest, UnusableStoredSettingsAreNamedOnceAndNotUsed)
{
    // Both values are stored before start, which is when the settings are read.
    writeDouble(settings, "distance", -5);
    writeInt(settings, "projection", 7);
    start({"-noascii"});
    // Comparing the whole log shows that both names share one message and that the second load
    // adds nothing.
    EXPECT_EQ(log.str(), "granulux: settings: ignored unusable values for distance, projection\n");
    EXPECT_EQ(app.view.camera.distance, 600);
    EXPECT_EQ(app.view.camera.projection, 0);
}

TEST_F(ViewerAppTest, RecentFilesAndSettingsOutliveTheProgram)
{
    std::string data = dir.write("run.dat", particleRun(2, 3));
    start({"-f", data});
    app.view.camera.SetDistance(123);
    EXPECT_TRUE(app.finish());
    // A second store on the same file sees only what finish has put on disk, not what the first
    // store holds in memory.
    FileSettingsStore reread(dir.file("config"));
    EXPECT_EQ(readRecentFiles(reread, 5), std::vector<std::string>{data});
    EXPECT_EQ(readLastLoad(reread), data);

    ScriptedPlatform otherPlatform;
    ViewerApp next{otherPlatform, reread};
    // Moves the first program's camera away from 123, so that the distance found below can only
    // come from the file.
    app.view.camera.SetDistance(1);
    next.start(*window, *surface, parseCommandLine(std::vector<std::string>{}));
    EXPECT_EQ(next.view.recent.files, std::vector<std::string>{data});
    EXPECT_NEAR(next.view.camera.distance, 123, 1e-9);
}

}  // namespace

namespace {

TEST_F(ViewerAppTest, ADroppedNameEndingInXmlIsADescriptorAnythingElseALoad)
{
    // With a run already read and no load pending, the dropped descriptor starts parsing at once
    // instead of being held.
    start({"-f", dir.write("first.dat", particleRun(1, 2))});
    while (app.view.jobs.dataLoader)
        app.view.PollJobs();
    std::string xml = dir.write("scene.xml", "<scene><axes>TRUE</axes></scene>");
    app.openDroppedFile(xml);
    EXPECT_FALSE(app.view.jobs.dataLoader);
    ASSERT_TRUE(app.view.jobs.descriptorParser) << app.view.status.text;
    // Upper case is data, as is a folder named xml.
    for (const char* name : {"scene.XML", "xml/run.dat"}) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        std::string data = dir.write(name, particleRun(1, 2));
        app.openDroppedFile(data);
        ASSERT_TRUE(app.view.jobs.dataLoader) << name;
        // Empties the slot, so that the assertion for the next name cannot pass on this load.
        app.view.jobs.dataLoader.reset();
    }
    // The first descriptor is not reported done yet.
    app.openDroppedFile(xml);
    // Nothing has polled the jobs since the first drop, so the parser slot is still taken, however
    // quickly the parsing itself went.
    EXPECT_EQ(app.view.status.text, "Already parsing an XML file.");
}

}  // namespace

namespace {

TEST_F(ViewerAppTest, RecentFilesAreKeptWholeAndAHeldDescriptorDiesWithItsLoad)
{
    std::string data = dir.write("run.dat", particleRun(1, 2));
    std::string xml = dir.write("scene.xml", "<scene><axes>TRUE</axes></scene>");
    start({"-f", data});
    while (app.view.jobs.dataLoader)
        app.view.PollJobs();
    // The held descriptor is for the run that cannot be read, not for the
    // particles already there.
    std::filesystem::path previous = std::filesystem::current_path();
    // The relative name below is resolved against this folder; the recent list must hold the full
    // path, or the entry would mean another file once the folder changes.
    std::filesystem::current_path(dir.file(""));
    app.view.jobs.descriptorAfterLoad = xml;
    app.openDocumentFile("missing.dat");
    // The working folder belongs to the whole process, so it is put back as soon as the name has
    // been opened.
    std::filesystem::current_path(previous);
    while (app.view.jobs.dataLoader)
        app.view.PollJobs();
    // rfind with position 0 tests only the start of the text, so the reason that follows may vary.
    EXPECT_EQ(app.view.status.text.rfind("File loading failed: ", 0), 0u) << app.view.status.text;
    EXPECT_FALSE(app.view.jobs.descriptorParser);
    EXPECT_TRUE(app.view.jobs.descriptorAfterLoad.empty());
    // front() on an empty vector is undefined, so this has to be an ASSERT that ends the test.
    ASSERT_FALSE(app.view.recent.files.empty());
    EXPECT_EQ(app.view.recent.files.front(),
              std::filesystem::path(dir.file("missing.dat")).lexically_normal().string());
    EXPECT_EQ(app.view.recent.lastLoad, app.view.recent.files.front());
}

}  // namespace

namespace {

// A graph window on a headless surface of its own, counting its pictures.
struct OpenGraph {
    // Hands the graph window to the application, which owns it from then on; window is a plain
    // pointer that holds only until the application drops it.
    explicit OpenGraph(ViewerApp& app)
    {
        std::string error;
        headless = HeadlessSurface::create(40, 40, 0, error);
        surface = std::make_unique<CountingSurface>(*headless);
        auto made = std::make_unique<GraphWindow>(*surface, Graph(), 0.05);
        EXPECT_TRUE(made->InitGL());
        // The callback captures this, so the OpenGraph must stay where it is for as long as its
        // window can be closed.
        made->destroyWindow = [this] { ++destroyed; };
        // An empty interval lets the graph follow the view at every pass.
        made->followInterval = {};
        window = made.get();
        app.graphWindows.push_back(std::move(made));
    }

    std::unique_ptr<HeadlessSurface> headless;
    // The graph window draws on this surface, so it has to leave graphWindows before this object
    // is destroyed.
    std::unique_ptr<CountingSurface> surface;
    GraphWindow* window;
    int destroyed = 0;
};

}  // namespace

// A graph is drawn after the view when its picture changes: a data
// graph's marker follows the view's frame, a legend its gradient, and any
// may ask; a closed one goes at the next pass.
TEST_F(ViewerAppTest, GraphWindowsFollowTheViewAndGoWhenClosed)
{
    start({"-f", dir.write("run.dat", particleRun(5, 2))});
    // The time limit turns a load that never ends into a failure of the assertion below instead of
    // a hanging test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (app.view.jobs.dataLoader && std::chrono::steady_clock::now() < until)
        app.idlePass(*surface);
    ASSERT_EQ(app.view.particleSystem.frameCount(), 5);
    OpenGraph first(app), second(app);
    // Makes the second graph a legend, which depends on the gradient, while the first stays a data
    // graph with a frame marker.
    second.window->graph.makeLegend(0, 1);
    EXPECT_EQ(app.idlePass(*surface), ViewerApp::Pass::Drawn);
    // Unlike the view, whose picture is swapped at a later pass, a graph is drawn and swapped in
    // the same one.
    EXPECT_EQ(first.surface->swaps, 1);
    EXPECT_EQ(second.surface->swaps, 1);
    EXPECT_EQ(first.window->markerFrame, app.view.playback.currentFrame);

    app.idlePass(*surface);  // nothing changed
    EXPECT_EQ(first.surface->swaps, 1);
    EXPECT_EQ(second.surface->swaps, 1);
    app.view.SetFrame(3);  // as playback moves on
    currentGradient().setPreset(GradientPreset::Greyscale);
    app.idlePass(*surface);
    EXPECT_EQ(first.window->markerFrame, 3);
    EXPECT_EQ(first.surface->swaps, 2);
    EXPECT_EQ(second.surface->swaps, 2);
    // The current gradient is shared and outlives this test, so it is not left grey.
    currentGradient().setPreset(GradientPreset::Spectrum);

    first.window->redrawRequested = true;
    first.surface->current = false;  // a context that fails is skipped
    app.idlePass(*surface);
    EXPECT_EQ(first.surface->swaps, 2);
    first.surface->current = true;
    // The request survived the skipped pass: the count stays at 2 while the context fails and
    // reaches 3 now without a new request.
    app.idlePass(*surface);
    EXPECT_EQ(first.surface->swaps, 3);
    // Following the view: not more often than the interval.
    first.window->followInterval = std::chrono::hours(1);
    app.view.SetFrame(4);
    app.idlePass(*surface);
    EXPECT_EQ(first.surface->swaps, 3);
    first.window->redrawRequested = true;  // but when asked, at once
    app.idlePass(*surface);
    EXPECT_EQ(first.surface->swaps, 4);

    // The next pass removes the window from the list and calls destroyWindow once; the second
    // graph moves up to index 0.
    first.window->closed = true;
    app.idlePass(*surface);
    ASSERT_EQ(app.graphWindows.size(), 1u);
    EXPECT_EQ(app.graphWindows[0].get(), second.window);
    EXPECT_EQ(first.destroyed, 1);
    EXPECT_EQ(second.destroyed, 0);
    // Its surface goes with this test.
    app.graphWindows.clear();
}
