// Batch runs from the command line to the image files, headlessly.

#include "app/BatchRender.h"
#include "DecodedPng.h"
#include "GzipBytes.h"
#include "app/FileSettingsStore.h"
#include "data/KeptIndex.h"
#include "data/MemoryBudget.h"
#include "data/ParticleDataReader.h"
#include "output/DecodedFilm.h"
#include "output/FilmJoin.h"
#include "output/OutputFiles.h"
#include "render/RenderSettings.h"
#include "viewer/SceneViewSupport.h"
#include "viewer/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class BatchRenderTest : public ::testing::Test {
protected:
    BatchRenderTest()
    {
        // Never the user's settings.
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    }
    // A batch run sets up the drawing as it likes it.
    ~BatchRenderTest() override { renderSettings = saved_; }

    // Parses the arguments like the program does and runs the batch.
    int run(std::vector<std::string> args, const BatchOptions& options = {})
    {
        CommandLineRequest request = parseCommandLine(args);
        for (const CommandLineAction& action : request.actions)
            if (const auto* batch = std::get_if<RunBatch>(&action))
                return runBatchRender(*batch, request, log, options);
        ADD_FAILURE() << "no batch run in the arguments";
        return -1;
    }

    // `data` rendered into images of 96 x 64 in `folder`, with more arguments.
    void renderSmall(const std::string& folder, const std::string& data, const std::vector<std::string>& more)
    {
        fs::create_directories(dir.file(folder));
        std::vector<std::string> args = {"-bf", data, "-o",      dir.file(folder + "/run"), "-x", "96",
                                         "-y",  "64", "-noascii"};
        args.insert(args.end(), more.begin(), more.end());
        ASSERT_EQ(run(args), 0) << log.str();
        MemoryBudget::setBytes(0);
    }

    // A -membudget that keeps three frames of n particles in memory (with
    // the read-ahead's block and a pass's).
    static std::string threeFrameBudget(int n)
    {
        const double bytes =
            double(ParticleDataReader::particleBytes(n)) + 5.5 * n * FrameStore::kFloatsPerParticle * 4;
        return std::to_string(bytes / (1 << 20));
    }

    // The images of two folders are the same, byte for byte; their names.
    std::vector<std::string> expectSameImages(const std::string& folder, const std::string& expected)
    {
        std::vector<std::string> names = images(expected);
        EXPECT_EQ(images(folder), names);
        for (const std::string& name : names)
            EXPECT_EQ(readBytes(dir.file(folder + "/" + name)), readBytes(dir.file(expected + "/" + name))) << name;
        return names;
    }

    std::vector<std::string> images(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.file(folder)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    DisplayDefaults defaults;
    RenderSettings saved_ = renderSettings;
    TempDir dir;
    std::ostringstream log;
};

// The grey levels of a dump, row by row as the file has them.
std::vector<int> readDump(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> levels;
    std::istringstream s(text);
    std::string token;
    while (s >> token)
        levels.push_back(std::stoi(token));
    return levels;
}

TEST_F(BatchRenderTest, WritesOneImageAndDumpPerFrameUpToTheMaximum)
{
    struct Case {
        const char* maxFrames;
        int expected;
    };
    for (Case c : {Case{"10", 4}, Case{"0", 4}, Case{"2", 2}}) {
        SCOPED_TRACE(c.maxFrames);
        std::string folder = std::string("out") + c.maxFrames;
        fs::create_directories(dir.file(folder));
        std::string data = dir.write("run.dat", particleRun(4, 20));
        ASSERT_EQ(
            run({"-bf", data, "-o", dir.file(folder + "/run"), "-x", "96", "-y", "64", "-maxframes", c.maxFrames}), 0)
            << log.str();
        std::vector<std::string> expected;
        for (int i = 1; i <= c.expected; ++i) {
            expected.push_back("run00000" + std::to_string(i) + ".dat");
            expected.push_back("run00000" + std::to_string(i) + ".png");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(images(folder), expected);
        DecodedPng png = decodePng(dir.file(folder + "/run000001.png"));
        EXPECT_EQ(png.width, 96);
        EXPECT_EQ(png.height, 64);
    }
    EXPECT_NE(log.str().find("Frame 4 of 4"), std::string::npos) << log.str();
}

// The writer threads change when a file is written, never what is in it.
TEST_F(BatchRenderTest, WritersGiveTheSameFilesAsWritingEachAtOnce)
{
    std::string data = dir.write("run.dat", particleRun(6, 30));
    for (bool overlap : {false, true}) {
        std::string folder = overlap ? "queued" : "direct";
        fs::create_directories(dir.file(folder));
        ASSERT_EQ(run({"-bf", data, "-o", dir.file(folder + "/run"), "-x", "96", "-y", "64"}, {overlap, nullptr}), 0)
            << log.str();
    }
    std::vector<std::string> names = images("direct");
    EXPECT_EQ(names.size(), 12u);
    EXPECT_EQ(images("queued"), names);
    for (const std::string& name : names)
        EXPECT_EQ(readBytes(dir.file("queued/" + name)), readBytes(dir.file("direct/" + name))) << name;
}

// A run over the budget is read back frame by frame into a cache of three
// frames; its pictures are the ones of the run in memory.
TEST_F(BatchRenderTest, StreamedRunGivesThePicturesOfTheRunInMemory)
{
    const int frames = 8, n = 30;
    std::string data = dir.write("run.dat", particleRun(frames, n));
    renderSmall("memory", data, {});
    renderSmall("streamed", data, {"-membudget", threeFrameBudget(n)});
    EXPECT_NE(log.str().find("streamed from disk, 3 frames in memory at a time"), std::string::npos) << log.str();
    EXPECT_EQ(expectSameImages("streamed", "memory").size(), std::size_t(frames));
}

// The paths of marked particles run through frames before the first one
// rendered; a streamed run gathers them before each picture, so its images
// are those of the run in memory, and not those without paths.
TEST_F(BatchRenderTest, StreamedRunDrawsWholePathsFromItsFirstPicture)
{
    const int frames = 12, n = 30;
    std::string data = dir.write("run.dat", particleRun(frames, n));
    const std::vector<std::string> marked = {
        "-d", dir.write("marks.xml", "<scene><mark>3</mark><mark>20</mark></scene>"), "-frames", "8:10"};
    FileSettingsStore stored(dir.file("config"));
    std::vector<std::string> withSettings = marked;
    withSettings.insert(withSettings.end(), {"-settings", stored.file().string()});
    for (int length : {0, 6}) {
        ASSERT_TRUE(writeInt(stored, "pathLength", length));
        ASSERT_TRUE(stored.save());
        renderSmall(length == 0 ? "none" : "memory", data, withSettings);
    }
    std::vector<std::string> streamed = withSettings;
    streamed.insert(streamed.end(), {"-membudget", threeFrameBudget(n)});
    renderSmall("streamed", data, streamed);
    EXPECT_EQ(expectSameImages("streamed", "memory").size(), 3u);
    for (const std::string& name : images("memory"))
        EXPECT_NE(readBytes(dir.file("none/" + name)), readBytes(dir.file("memory/" + name))) << name;
}

TEST_F(BatchRenderTest, DumpHoldsThePicturesGreyLevelsTopRowFirst)
{
    fs::create_directories(dir.file("out"));
    std::string data = dir.write("run.dat", particleRun(1, 50));
    // Aimed below the row of particles, so they lie in the picture's top half.
    ASSERT_EQ(run({"-bf", data, "-o", dir.file("out/run"), "-x", "40", "-y", "30", "-cam", "25", "0", "60", "25", "-20",
                   "0"}),
              0)
        << log.str();
    DecodedPng png = decodePng(dir.file("out/run000001.png"));
    std::vector<int> levels = readDump(dir.file("out/run000001.dat"));
    ASSERT_EQ(levels.size(), 40u * 30u);
    int dark[2] = {0, 0};
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            auto [r, g, b] = png.at(x, y);
            ASSERT_EQ(levels[y * 40 + x], (r + g + b) / 3) << x << "," << y;
            dark[y < 15 ? 0 : 1] += levels[y * 40 + x] < 200;
        }
    // A white background with the particles drawn on it.
    EXPECT_EQ(png.at(0, 0), (std::array<int, 3>{255, 255, 255}));
    EXPECT_GT(dark[0], 0);
    EXPECT_EQ(dark[1], 0);
}

TEST_F(BatchRenderTest, NoAsciiWritesOnlyImagesAndTheDefaultNameIsTemp)
{
    std::string data = dir.write("run.dat", particleRun(2, 5));
    fs::path previous = fs::current_path();
    fs::current_path(dir.file(""));
    int code = run({"-bf", data, "-noascii", "-x", "32", "-y", "32"});
    fs::current_path(previous);
    ASSERT_EQ(code, 0) << log.str();
    EXPECT_TRUE(fs::exists(dir.file("temp000001.png")));
    EXPECT_TRUE(fs::exists(dir.file("temp000002.png")));
    EXPECT_FALSE(fs::exists(dir.file("temp000001.dat")));
}

TEST_F(BatchRenderTest, FailuresSayWhyAndEndWithAnErrorCode)
{
    std::string data = dir.write("run.dat", particleRun(2, 5));
    std::string badXml = dir.write("bad.xml", "<scene><particleset>");
    fs::create_directories(dir.file("out"));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"-bf", dir.file("missing.dat"), "-o", dir.file("out/a")}, "No such file"},
        {{"-bf", data, "-o", dir.file("out/d"), "-d",
          dir.write("map.xml", "<scene map_filename='nomap.txt' map_resolution='2'/>")},
         "Cannot open surface map"},
        {{"-bf", data, "-o", dir.file("nofolder/a")}, "cannot write images"},
        {{"-bf", data, "-o", dir.file("out/b"), "-d", badXml}, "not applied"},
        {{"-bf", dir.write("empty.dat", ""), "-o", dir.file("out/c")}, "No frame header"},
        {{"-bf", data, "-o", dir.file("out/e"), "-video", dir.file("nofolder/a.mp4")}, "cannot write the film"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        log.str("");
        EXPECT_EQ(run(c.args), 1);
        EXPECT_NE(log.str().find(c.message), std::string::npos) << log.str();
    }
    EXPECT_TRUE(images("out").empty());
}

// A wall is drawn into the pictures; one that cannot be opened is said and
// the run is drawn without it.
TEST_F(BatchRenderTest, WallsAreDrawnAndAMissingOneIsSaid)
{
    const std::string data = dir.write("run.dat", particleRun(2, 20));
    const std::string wall = dir.write("wall.obj", "v -9 -9 0\nv 9 -9 0\nv 9 9 0\nv -9 9 0\nf 1 2 3 4\n");
    for (const char* folder : {"bare", "walled", "missing"})
        fs::create_directories(dir.file(folder));
    const std::vector<std::string> size = {"-x", "64", "-y", "48", "-noascii"};
    auto render = [&](const std::string& folder, std::vector<std::string> more) {
        std::vector<std::string> args = {"-bf", data, "-o", dir.file(folder + "/run")};
        args.insert(args.end(), size.begin(), size.end());
        args.insert(args.end(), more.begin(), more.end());
        log.str("");
        return run(args);
    };
    ASSERT_EQ(render("bare", {}), 0) << log.str();
    ASSERT_EQ(render("walled", {"-mesh", wall}), 0) << log.str();
    EXPECT_NE(readBytes(dir.file("walled/run000001.png")), readBytes(dir.file("bare/run000001.png")));
    ASSERT_EQ(render("missing", {"-mesh", dir.file("lid_*.stl")}), 0) << log.str();
    EXPECT_NE(log.str().find("granulux: Cannot open the walls: No file matches"), std::string::npos) << log.str();
    EXPECT_EQ(readBytes(dir.file("missing/run000001.png")), readBytes(dir.file("bare/run000001.png")));

    // A wall file that is there but cannot be read is said when a frame first needs it.
    ASSERT_EQ(render("missing", {"-mesh", dir.write("cut.stl", "solid s\nfacet normal 0 0 1\n")}), 0) << log.str();
    EXPECT_NE(log.str().find("granulux: frame 1: Cannot read the wall"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("the file ends inside a facet"), std::string::npos) << log.str();
}

// The run still draws, with the value the program starts with.
TEST_F(BatchRenderTest, UnusableStoredSettingsAreNamedOnce)
{
    FileSettingsStore stored(dir.file("config"));
    writeDouble(stored, "lineWidth", -3);
    ASSERT_TRUE(stored.save());
    std::string data = dir.write("run.dat", particleRun(2, 5));
    EXPECT_EQ(run({"-bf", data, "-o", dir.file("run"), "-noascii", "-settings", stored.file().string()}), 0)
        << log.str();
    const std::string line = "granulux: settings: ignored unusable values for lineWidth\n";
    EXPECT_EQ(log.str().find(line), log.str().rfind(line)) << log.str();
    EXPECT_NE(log.str().find(line), std::string::npos) << log.str();
    EXPECT_EQ(renderSettings.lineWidth, 1.0f);
}

// An image that cannot be written stops the run, and the message names that
// image, also when it was written on a worker thread while later frames drew.
TEST_F(BatchRenderTest, AnImageThatCannotBeWrittenIsTheOneNamed)
{
    // Enough frames that the worker's failure comes before the last hand-over.
    std::string data = dir.write("run.dat", particleRun(40, 2));
    for (bool overlap : {false, true}) {
        SCOPED_TRACE(overlap ? "written on a worker" : "written at once");
        std::string folder = overlap ? "queued" : "direct";
        fs::create_directories(dir.file(folder + "/run000002.png"));
        log.str("");
        EXPECT_EQ(
            run({"-bf", data, "-o", dir.file(folder + "/run"), "-noascii", "-x", "32", "-y", "32"}, {overlap, nullptr}),
            1);
        std::string text = log.str();
        EXPECT_NE(text.find("run000002.png"), std::string::npos) << text;
        EXPECT_EQ(text.find("run000002.png"), text.rfind("run000002.png")) << "said once: " << text;
        for (std::size_t at = text.find("frame "); at != std::string::npos; at = text.find("frame ", at + 1))
            EXPECT_EQ(text.compare(at, 8, "frame 2 "), 0) << text;
        EXPECT_TRUE(fs::exists(dir.file(folder + "/run000001.png")));
        EXPECT_FALSE(fs::exists(dir.file(folder + "/run000040.png")));
    }
}

TEST_F(BatchRenderTest, ACutFileRendersItsCompleteFramesAndStillFails)
{
    std::string text = particleRun(3, 4);
    // The last frame loses its last two lines.
    std::size_t cut = text.rfind('\n', text.rfind('\n', text.size() - 2) - 1);
    std::string data = dir.write("cut.dat", text.substr(0, cut + 1));
    fs::create_directories(dir.file("out"));
    EXPECT_EQ(run({"-bf", data, "-o", dir.file("out/run"), "-noascii", "-x", "32", "-y", "32"}), 1);
    EXPECT_TRUE(fs::exists(dir.file("out/run000002.png"))) << log.str();
    EXPECT_NE(log.str().find("Rendering the"), std::string::npos) << log.str();
}

// The film has every rendered frame at its rate and the pictures' size;
// without PNGs it is all that is written.
TEST_F(BatchRenderTest, VideoWritesEveryFrameIntoOneFilm)
{
    std::string data = dir.write("run.dat", particleRun(3, 5));
    fs::create_directories(dir.file("out"));
    struct Case {
        const char* film;
        std::vector<std::string> more;
        std::size_t pngs;
    };
    const Case cases[] = {
        {"a.mp4", {"-fps", "10", "-nopng"}, 0},
        {"b.avi", {"-fps", "10", "-noascii"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.film);
        fs::remove_all(dir.file("out"));
        fs::create_directories(dir.file("out"));
        std::vector<std::string> args{"-bf", data, "-o",     dir.file("out/run"), "-x", "48",
                                      "-y",  "32", "-video", dir.file(c.film)};
        args.insert(args.end(), c.more.begin(), c.more.end());
        EXPECT_EQ(run(args), 0) << log.str();
        EXPECT_EQ(images("out").size(), c.pngs);
        const DecodedFilm film = decodeFilm(dir.file(c.film));
        EXPECT_EQ(film.frames, 3);
        EXPECT_EQ(film.width, 48);
        EXPECT_EQ(film.height, 32);
        EXPECT_DOUBLE_EQ(film.frameRate, 10);
        ASSERT_FALSE(film.first.empty());
        EXPECT_GT(film.pixel(0, 0)[0], 200);  // the batch's white background
    }
}

TEST_F(BatchRenderTest, AFilmOfACutRunPlaysToItsLastCompleteFrame)
{
    std::string text = particleRun(3, 4);
    std::size_t cut = text.rfind('\n', text.rfind('\n', text.size() - 2) - 1);
    std::string data = dir.write("cut.dat", text.substr(0, cut + 1));
    EXPECT_EQ(run({"-bf", data, "-x", "32", "-y", "32", "-nopng", "-video", dir.file("cut.mkv")}), 1);
    EXPECT_EQ(decodeFilm(dir.file("cut.mkv")).frames, 2) << log.str();
}

TEST_F(BatchRenderTest, ADescriptorsViewAlongAnAxisHoldsFromTheFirstFrame)
{
    // Two frames with the particles standing still: any camera flight shows.
    std::string still = "* 0\n0 0 0 1 0 0 0 0 0 0 0 0 0\n1 1 1 1 0 0 0 0 0 0 0 0 0\n";
    std::string data = dir.write("still.dat", still + still);
    std::string xml = dir.write("scene.xml", "<scene><camera><direction>Z</direction></camera></scene>");
    fs::create_directories(dir.file("out"));
    ASSERT_EQ(run({"-bf", data, "-d", xml, "-o", dir.file("out/s"), "-noascii", "-x", "48", "-y", "48"}), 0)
        << log.str();
    DecodedPng first = decodePng(dir.file("out/s000001.png"));
    DecodedPng second = decodePng(dir.file("out/s000002.png"));
    ASSERT_FALSE(first.rgb.empty());
    EXPECT_EQ(first.rgb, second.rgb);
}

// A batch picture depends on its command line and run alone: another
// account's settings change nothing, and each option shows in the picture.
TEST_F(BatchRenderTest, PicturesFollowTheCommandLineNotTheStoredSettings)
{
    // Spinning and moving particles, a few millimetres off the origin.
    std::string data = dir.write("run.dat",
                                 "* 0\n0.101 0.2 0.3 1 0 0 0 0 0.5 0 4 0 0\n"
                                 "0.104 0.2 0.3 1 0 0 0 0 1 0 1 0 0\n0.102 0.203 0.3 1 0 0 0 0 0 0 9 0 0\n");
    auto render = [&](const std::string& folder, std::vector<std::string> more) {
        renderSmall(folder, data, more);
        return readBytes(dir.file(folder + "/run000001.png"));
    };
    const std::string plain = render("plain", {});
    FileSettingsStore other(dir.file("config/granulux"));
    for (const auto& [key, value] : {std::pair{"maxVelocity", 0.01}, {"distance", 1e4}, {"lineWidth", 9.0}})
        ASSERT_TRUE(writeDouble(other, key, value));
    ASSERT_TRUE(other.save());
    EXPECT_EQ(render("other", {}), plain) << "another account's settings";
    EXPECT_NE(render("rot", {"-color", "2"}), render("speed", {"-color", "1"}));
    EXPECT_EQ(render("speed", {"-color", "1"}), plain);
    EXPECT_NE(render("novec", {"-vector", "0"}), plain);
    // Placed 6 mm from the run: the depth range still holds it.
    const DecodedPng near = decodePng(dir.file("plain/run000001.png"));
    render("cam", {"-cam", "0.102", "0.2", "0.306", "0.102", "0.201", "0.3"});
    const DecodedPng placed = decodePng(dir.file("cam/run000001.png"));
    ASSERT_FALSE(placed.rgb.empty());
    EXPECT_TRUE(std::any_of(placed.rgb.begin(), placed.rgb.end(), [](unsigned char c) { return c < 200; }));
    // The time at the top left, the bar at the right, dark on white.
    render("labels", {"-legend", "-time"});
    const DecodedPng labelled = decodePng(dir.file("labels/run000001.png"));
    auto inked = [](const DecodedPng& png, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += png.rgb[(std::size_t(y) * png.width + x) * 3] < 128;
        return n;
    };
    ASSERT_EQ(labelled.width, 96);
    EXPECT_GT(inked(labelled, 0, 40, 0, 16), 5);
    EXPECT_EQ(inked(near, 0, 40, 0, 16), 0);
    EXPECT_GT(inked(labelled, 70, 96, 20, 44), inked(near, 70, 96, 20, 44));
}

// The run is framed as Auto-Set Scene Options frames it; what that leaves
// alone keeps the value of the settings file it starts from: with nothing
// spinning and no vector file, the rotation and field-vector settings.
TEST_F(BatchRenderTest, FramingKeepsTheStoredSettingsTheDataDoesNotDecide)
{
    FileSettingsStore stored(dir.file("config"));
    const std::pair<const char*, double> values[] = {
        {"maxVelocity", 7},           {"maxRVelocity", 8},        {"maxFieldVector", 9},
        {"transVelocityLength", 0.7}, {"rotVelocityLength", 0.8}, {"fieldVelocityLength", 0.9},
    };
    for (const auto& [key, value] : values)
        ASSERT_TRUE(writeDouble(stored, key, value));
    ASSERT_TRUE(stored.save());
    // At (4, 0, 3) and (0, 0, 0), moving at (0, 2, 0), not spinning.
    std::string data = dir.write("still.dat", "* 0\n4 0 3 1 0 0 0 0 2 0 0 0 0\n0 0 0 1 0 0 0 0 2 0 0 0 0\n");
    fs::create_directories(dir.file("out"));
    ASSERT_EQ(run({"-bf", data, "-o", dir.file("out/s"), "-noascii", "-x", "32", "-y", "32", "-settings",
                   stored.file().string()}),
              0)
        << log.str();
    const VectorSettings& v = renderSettings.vectors;
    EXPECT_DOUBLE_EQ(v.maxVelocity, 2);
    // The fastest arrow a tenth of the run's half-diagonal, its particles'
    // room (about half their spacing) included: about 6.5.
    EXPECT_NEAR(v.transVelocityLength, 0.325f, 0.005f);
    EXPECT_DOUBLE_EQ(v.maxRVelocity, 8);
    EXPECT_FLOAT_EQ(v.rotVelocityLength, 0.8f);
    EXPECT_DOUBLE_EQ(v.maxFieldVector, 9);
    EXPECT_FLOAT_EQ(v.fieldVelocityLength, 0.9f);
}

}  // namespace

// The sphere programs shade the particles but keep their colours: the
// strongest channel of the most coloured pixel stays the same.
TEST_F(BatchRenderTest, ShaderDrawsSpritesInTheParticlesColours)
{
    fs::create_directories(dir.file("out"));
    std::string data = dir.write("run.dat", particleRun(1, 50));
    auto picture = [&](std::vector<std::string> extra, const std::string& name) {
        std::vector<std::string> args = {
            "-bf", data,  "-o", dir.file("out/" + name), "-noascii", "-x", "80", "-y", "60", "-cam", "25", "0", "60",
            "25",  "-20", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(run(args), 0) << log.str();
        return decodePng(dir.file("out/" + name + "000001.png"));
    };
    DecodedPng plain = picture({}, "plain");
    DecodedPng shaded = picture({"-shader", "phong"}, "phong");
    ASSERT_EQ(plain.rgb.size(), shaded.rgb.size());
    EXPECT_NE(plain.rgb, shaded.rgb);
    auto mostColoured = [](const DecodedPng& png) {
        std::array<int, 3> best{};
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x) {
                auto c = png.at(x, y);
                auto spread = [](const std::array<int, 3>& p) {
                    return *std::max_element(p.begin(), p.end()) - *std::min_element(p.begin(), p.end());
                };
                if (spread(c) > spread(best))
                    best = c;
            }
        return best;
    };
    auto strongest = [](const std::array<int, 3>& c) { return std::max_element(c.begin(), c.end()) - c.begin(); };
    std::array<int, 3> plainColour = mostColoured(plain);
    std::array<int, 3> shadedColour = mostColoured(shaded);
    EXPECT_EQ(strongest(shadedColour), strongest(plainColour))
        << shadedColour[0] << "," << shadedColour[1] << "," << shadedColour[2] << " against " << plainColour[0] << ","
        << plainColour[1] << "," << plainColour[2];
}

namespace {

int nonWhitePixels(const DecodedPng& png)
{
    int count = 0;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            count += png.at(x, y) != std::array<int, 3>{255, 255, 255};
    return count;
}

// A pattern of dumps, the first of them empty: a picture per file, the
// empty frame blank, the others showing their spheres.
TEST_F(BatchRenderTest, DrawsADumpPatternWithAnEmptyFirstFrame)
{
    const std::string header = "ITEM: BOX BOUNDS pp pp pp\n-1 1\n-1 1\n-1 1\nITEM: ATOMS id type x y z radius\n";
    auto frame = [&](int step, const std::string& atoms) {
        int count = static_cast<int>(std::count(atoms.begin(), atoms.end(), '\n'));
        return "ITEM: TIMESTEP\n" + std::to_string(step) + "\nITEM: NUMBER OF ATOMS\n" + std::to_string(count) + "\n" +
            header + atoms;
    };
    dir.write("dump0.liggghts", frame(0, ""));
    dir.write("dump500.liggghts", frame(500, "1 1 0 0 0 0.4\n2 2 0.5 0.5 0 0.2\n"));
    dir.write("dump1000.liggghts", frame(1000, "2 2 0.5 0.4 0 0.2\n"));
    fs::create_directories(dir.file("out"));
    ASSERT_EQ(run({"-bf", dir.file("dump*.liggghts"), "-o", dir.file("out/d"), "-x", "96", "-y", "64", "-noascii",
                   "-dt", "0.001"}),
              0)
        << log.str();
    EXPECT_EQ(images("out"), (std::vector<std::string>{"d000001.png", "d000002.png", "d000003.png"}));
    const int empty = nonWhitePixels(decodePng(dir.file("out/d000001.png")));
    const int two = nonWhitePixels(decodePng(dir.file("out/d000002.png")));
    const int one = nonWhitePixels(decodePng(dir.file("out/d000003.png")));
    EXPECT_EQ(empty, 0);
    EXPECT_GT(two, one);
    EXPECT_GT(one, 0);
}

}  // namespace

namespace {

// Parts of a run give the very images of the whole run, under its numbers,
// whether asked for by range or by shard; a film segment says its frames.
TEST_F(BatchRenderTest, PartsOfARunGiveTheWholeRunsImages)
{
    std::string data = dir.write("run.dat", particleRun(5, 30));
    const std::vector<std::string> size{"-x", "64", "-y", "48", "-noascii"};
    auto render = [&](const std::string& folder, std::vector<std::string> extra) {
        fs::create_directories(dir.file(folder));
        std::vector<std::string> args{"-bf", data, "-o", dir.file(folder + "/run")};
        args.insert(args.end(), size.begin(), size.end());
        args.insert(args.end(), extra.begin(), extra.end());
        log.str("");
        EXPECT_EQ(run(args), 0) << log.str();
    };
    render("whole", {});
    render("parts", {"-frames", ":2", "-video", dir.file("seg.mkv")});
    EXPECT_NE(log.str().find("granulux: rendering frames 1 to 2 of 5: -frames :2\n"), std::string::npos) << log.str();
    render("parts", {"-frames", "3:5", "-shard", "1/2"});
    render("parts", {"-frames", "3:5", "-shard", "2/2"});
    EXPECT_NE(log.str().find("rendering frames 4 to 5 of 5: shard 2 of 2 of -frames 3:5\n"), std::string::npos)
        << log.str();
    std::vector<std::string> names = images("whole");
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(images("parts"), names);
    for (const std::string& name : names)
        EXPECT_EQ(readBytes(dir.file("parts/" + name)), readBytes(dir.file("whole/" + name))) << name;
    FilmSegment segment;
    std::string error;
    ASSERT_TRUE(readFilmSegment(dir.file("seg.mkv"), segment, error)) << error;
    EXPECT_EQ(segment.frames, 2);
    // The segment carries its run's identity, so that the joiner refuses parts of another run.
    EXPECT_EQ(segment.comment.rfind("granulux frames 1-2 of 1-2 run ", 0), 0u) << segment.comment;
    EXPECT_EQ(segment.comment.size(), std::string("granulux frames 1-2 of 1-2 run ").size() + 16);
}

// A dump of n atoms circling in a box, every atom in every frame.
std::string dumpRun(int frames, int n)
{
    std::ostringstream text;
    for (int f = 0; f < frames; ++f) {
        text << "ITEM: TIMESTEP\n"
             << 100 * f << "\nITEM: NUMBER OF ATOMS\n"
             << n << "\nITEM: BOX BOUNDS pp pp pp\n-1 1\n-1 1\n-1 1\nITEM: ATOMS id type x y z radius\n";
        for (int i = 1; i <= n; ++i)
            text << i << ' ' << i % 3 + 1 << ' ' << 0.8 * std::cos(0.3 * i + 0.05 * f) << ' '
                 << 0.8 * std::sin(0.3 * i + 0.05 * f) << ' ' << 0.02 * i - 0.3 << " 0.05\n";
    }
    return text.str();
}

// With a kept index a part opens the run from it and reads only its own
// frames (a gzip run's from its access points), drawing the whole run's
// images; so does a dump.
TEST_F(BatchRenderTest, APartOpensFromTheKeptIndexAndReadsOnlyItsFrames)
{
    setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
    const std::string text = particleRun(40, 30);
    const std::string dump = dumpRun(40, 30);
    for (const std::string& data : {dir.write("run.dat", text), dir.write("run.dat.gz", gzipBytes(text, 6)),
                                    dir.write("run.dump", dump), dir.write("run.dump.gz", gzipBytes(dump, 6))}) {
        SCOPED_TRACE(data);
        auto render = [&](const std::string& folder, std::vector<std::string> extra, BatchTiming* timing) {
            fs::remove_all(dir.file(folder));
            fs::create_directories(dir.file(folder));
            std::vector<std::string> args{"-bf", data, "-o",      dir.file(folder + "/run"), "-x", "64",
                                          "-y",  "48", "-noascii"};
            args.insert(args.end(), extra.begin(), extra.end());
            log.str("");
            EXPECT_EQ(run(args, {true, timing}), 0) << log.str();
        };
        render("whole", {"-keepindex"}, nullptr);
        EXPECT_NE(log.str().find("Its index is kept for the next load."), std::string::npos) << log.str();
        BatchTiming timing;
        render("part", {"-keepindex", "-shard", "2/4"}, &timing);
        EXPECT_NE(log.str().find("Opened from its kept index"), std::string::npos) << log.str();
        // Its ten, and the first, which frames the run.
        EXPECT_EQ(timing.framesRead, 11u);
        std::vector<std::string> names = images("part");
        ASSERT_EQ(names.size(), 10u);
        EXPECT_EQ(names.front(), "run000011.png");
        for (const std::string& name : names)
            EXPECT_EQ(readBytes(dir.file("part/" + name)), readBytes(dir.file("whole/" + name))) << name;
    }
    KeptIndex::setWanted(false);
    unsetenv("XDG_CACHE_HOME");
}

// A task with nothing to do succeeds and says so; it writes no segment,
// which the joiner tells from a lost one by the others' frames.
TEST_F(BatchRenderTest, AShardWithoutFramesRendersNothingAndSucceeds)
{
    std::string data = dir.write("run.dat", particleRun(3, 4));
    fs::create_directories(dir.file("out"));
    for (std::vector<std::string> part : {std::vector<std::string>{"-shard", "3/5"}, {"-frames", "7:"}}) {
        std::vector<std::string> args{"-bf", data, "-o",     dir.file("out/run"), "-x", "32",
                                      "-y",  "32", "-video", dir.file("seg.mp4")};
        args.insert(args.end(), part.begin(), part.end());
        log.str("");
        EXPECT_EQ(run(args), 0) << log.str();
        EXPECT_NE(log.str().find("granulux: rendering no frames of 3: "), std::string::npos) << log.str();
    }
    EXPECT_TRUE(images("out").empty());
    EXPECT_FALSE(fs::exists(dir.file("seg-shard0003of0005.mp4")));
    EXPECT_FALSE(fs::exists(dir.file("seg.mp4")));
}

// Inside a job array the task's shard is taken from SLURM; variables that
// make no shard stop the task before it loads anything.
TEST_F(BatchRenderTest, ASlurmArrayTaskRendersItsShard)
{
    std::string data = dir.write("run.dat", particleRun(4, 4));
    fs::create_directories(dir.file("out"));
    struct Case {
        const char* id;
        const char* count;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"3", "2", 0, "granulux: rendering frames 3 to 4 of 4: shard 2 of 2 (SLURM_ARRAY_TASK_ID=3, 2 tasks from 2)"},
        {"three", "2", 2,
         "granulux: cannot tell this task's frames: SLURM_ARRAY_TASK_ID=\"three\" is not a whole number"},
        {"9", "2", 2, "granulux: cannot tell this task's frames: SLURM array task 9 is not one of 2 tasks from 2"},
    };
    for (const Case& c : cases) {
        setenv("SLURM_ARRAY_TASK_ID", c.id, 1);
        setenv("SLURM_ARRAY_TASK_MIN", "2", 1);
        setenv("SLURM_ARRAY_TASK_COUNT", c.count, 1);
        log.str("");
        int code = run({"-bf", data, "-o", dir.file("out/run"), "-x", "32", "-y", "32", "-noascii", "-video",
                        dir.file("seg.avi")});
        for (const char* name : {"SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_MIN", "SLURM_ARRAY_TASK_COUNT"})
            unsetenv(name);
        EXPECT_EQ(code, c.code) << log.str();
        EXPECT_NE(log.str().find(c.message), std::string::npos) << log.str();
    }
    EXPECT_EQ(images("out"), (std::vector<std::string>{"run000003.png", "run000004.png"}));
    EXPECT_EQ(decodeFilm(dir.file("seg-shard0002of0002.avi")).frames, 2);
}

}  // namespace
