/*
 * Drives SceneView by menu command number through OnCommand and checks what each command leaves
 * behind in the view, the particle system, the global render settings and the platform object.
 * Answers to prompts are queued in the platform before a command is issued, and the prompts, check
 * marks, dialogs, message boxes and clipboard text it recorded are read afterwards. Loading is
 * asynchronous, so tests that need particles go through loadToEnd, or through waitForLoad and
 * PollJobs, before they look at results. renderSettings, geometryQuality and frameCacheValid live
 * outside the view, so tests set them explicitly where an earlier step could have left a
 * misleading value.
 */
#include "SceneViewSupport.h"
#include "analysis/Gradient.h"
#include "render/ShapeLibrary.h"
#include "viewer/CommandLineHelp.h"
#include "viewer/CommandTable.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

// Pairs a command with a way to read the state it flips. The reader is a plain function pointer,
// which the lambdas in the table convert to because they capture nothing.
struct Toggle {
    int id;
    bool (*state)(const SceneView&);
};

// Reduces the stored number to on or off, so that it can be compared directly with the bool a test
// expects.
bool option(const SceneView& v, int n)
{
    return v.particleSystem.getOption(n) != 0;
}

}  // namespace

// Every command is issued twice, which tests both directions whatever the starting value is and
// leaves the state as it was found. A toggle that starts on is expected off after the first
// command and on after the second.
TEST_F(SceneViewTest, TogglesFlipTheirStateAndItsCheckMark)
{
    const Toggle toggles[] = {
        {32779, [](const SceneView& v) { return option(v, kUseTextures); }},
        {32787, [](const SceneView& v) { return option(v, kUseLighting); }},
        {32784, [](const SceneView& v) { return option(v, kDrawParticles); }},
        {32780, [](const SceneView& v) { return option(v, kDrawTransVectors); }},
        {32792, [](const SceneView& v) { return option(v, kDrawRotVectors); }},
        {32795, [](const SceneView& v) { return option(v, kSpecular); }},
        {32785, [](const SceneView&) { return renderSettings.drawAxes; }},
        {32791, [](const SceneView&) { return renderSettings.drawNormals; }},
        {32831, [](const SceneView& v) { return v.options.suspendDrawing; }},
        {145, [](const SceneView& v) { return option(v, kUsePoints); }},
        {32859, [](const SceneView& v) { return option(v, kSphereShader); }},
    };
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.id);
        bool before = t.state(view);
        for (bool expected : {!before, before}) {
            // Set again before each command, so that finding it false afterwards proves that this
            // very command dropped the cached frame.
            frameCacheValid = true;
            ASSERT_TRUE(view.OnCommand(t.id));
            EXPECT_EQ(t.state(view), expected);
            // at() throws when no check mark was ever set for the id, so a toggle that forgets its
            // menu entry fails here too.
            EXPECT_EQ(platform.checks.at(t.id), expected);
            EXPECT_FALSE(frameCacheValid);
        }
    }
}

// Within a group exactly one entry may be checked. Each choice is followed by a look at the whole
// group, which catches both a missing mark on the new entry and a stale one on the entry chosen
// before.
TEST_F(SceneViewTest, ChoiceGroupsCheckOnlyTheChosenEntry)
{
    struct Choice {
        int id;
        bool (*chosen)(const SceneView&);
    };
    // The ids do not follow the values they select: 135 down to 132 give qualities 0 to 3, while
    // 32786 gives 4. The last group is derived from two options: transparency off, transparency on
    // without sorting, and both on.
    const std::vector<std::vector<Choice>> groups = {
        {{135, [](const SceneView&) { return geometryQuality == 0; }},
         {134, [](const SceneView&) { return geometryQuality == 1; }},
         {133, [](const SceneView&) { return geometryQuality == 2; }},
         {132, [](const SceneView&) { return geometryQuality == 3; }},
         {32786, [](const SceneView&) { return geometryQuality == 4; }}},
        {{32801, [](const SceneView& v) { return v.particleSystem.colorScheme() == 0; }},
         {32803, [](const SceneView& v) { return v.particleSystem.colorScheme() == 2; }},
         {32804, [](const SceneView& v) { return v.particleSystem.colorScheme() == 3; }}},
        {{32828, [](const SceneView& v) { return !option(v, kTransparency); }},
         {32829, [](const SceneView& v) { return option(v, kTransparency) && !option(v, kZSorted); }},
         {32830, [](const SceneView& v) { return option(v, kTransparency) && option(v, kZSorted); }}},
    };
    for (const auto& group : groups)
        for (const Choice& choice : group) {
            SCOPED_TRACE(choice.id);
            ASSERT_TRUE(view.OnCommand(choice.id));
            EXPECT_TRUE(choice.chosen(view));
            // Even after the first choice every entry needs a recorded state, checked or not,
            // because at() throws for an id that was never set.
            for (const Choice& other : group)
                EXPECT_EQ(platform.checks.at(other.id), other.id == choice.id) << other.id;
        }
}

// Choosing a shader entry stores a vertex and fragment pair and switches the sphere shader mode
// on. For some entries the pair depends on the quality or the lighting at that moment, so those
// appear twice in the table.
TEST_F(SceneViewTest, SphereShaderEntriesTurnTheModeOnWithThePairOfTheMoment)
{
    struct Case {
        int id;
        int quality;
        bool lighting;
        const char* vertex;
        const char* fragment;
        bool velocity;
        bool blends;
    };
    // 32861 gives Sphere2.frag at quality 3 but Sphere.high.frag at 4, and 32865 changes both of
    // its shaders when lighting is off. Only 32908 is expected to bring transparency and sorting
    // with it.
    const Case cases[] = {
        {32861, 3, true, "Fixed.vert", "Sphere2.frag", false, false},
        {32861, 4, true, "Fixed.vert", "Sphere.high.frag", false, false},
        {32862, 1, true, "Fixed.vert", "Sphere.outlines.frag", false, false},
        {32866, 1, true, "OneLight.vert", "OneLight.frag", false, false},
        {32864, 1, true, "Fixed.vert", "Sphere.toon.frag", false, false},
        {32865, 1, true, "Fixed.vert", "Sphere.frag", false, false},
        {32865, 1, false, "OneLight.vert", "SolidDisk.frag", false, false},
        {32884, 1, true, "PerspFixed.vert", "PerspSphere.frag", false, false},
        {32906, 1, true, "Vector.vert", "Vector.frag", true, false},
        {32921, 1, true, "VectorM.vert", "VectorM.frag", true, false},
        {32908, 1, true, "Blur.vert", "Blur.frag", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " at quality " << c.quality << ", lighting " << c.lighting);
        // Back to defaults, so that a pair left by the previous case cannot pass for the result of
        // this one.
        renderSettings = RenderSettings{};
        geometryQuality = c.quality;
        // The mode and the blending options stay on once set. Without clearing them the check that
        // the command turns the mode on would prove nothing after the first case.
        for (int n : {kSphereShader, kTransparency, kZSorted})
            view.particleSystem.setOption(n, 0);
        view.particleSystem.setOption(kUseLighting, c.lighting);
        frameCacheValid = true;
        ASSERT_TRUE(view.OnCommand(c.id));
        EXPECT_STREQ(renderSettings.sphereShader.vertex, c.vertex);
        EXPECT_STREQ(renderSettings.sphereShader.fragment, c.fragment);
        EXPECT_EQ(renderSettings.sphereShader.velocityInput, c.velocity);
        EXPECT_TRUE(option(view, kSphereShader));
        // The check mark belongs to the mode's own toggle, 32859. The entry that chose the pair
        // gets none at all, hence count() and not at() for it.
        EXPECT_TRUE(platform.checks.at(32859));
        EXPECT_FALSE(platform.checks.count(c.id));
        EXPECT_EQ(option(view, kTransparency), c.blends);
        // Blending shows up in the transparency group of the menu as well: 32830 stands for
        // transparent and sorted, 32828 for opaque.
        EXPECT_EQ(platform.checks.at(32830), c.blends);
        EXPECT_EQ(platform.checks.at(32828), !c.blends);
        EXPECT_FALSE(frameCacheValid);
    }
}

// The pair is fixed when its entry is chosen. Later changes of quality or lighting do not
// re-evaluate it; only choosing an entry again does.
TEST_F(SceneViewTest, SphereShaderPairIsNotChosenAgainWhenQualityOrLightingChange)
{
    view.particleSystem.setOption(kUseLighting, 1);
    ASSERT_TRUE(view.OnCommand(32865));
    // Quality goes to 4 and lighting goes off. Choosing 32865 afresh would now give
    // SolidDisk.frag, so Sphere.frag below shows that the earlier pair was kept.
    ASSERT_TRUE(view.OnCommand(32786));
    ASSERT_TRUE(view.OnCommand(32787));
    EXPECT_STREQ(renderSettings.sphereShader.fragment, "Sphere.frag");
    // An entry chosen now does look at the current quality, which is 4, and so takes the high
    // variant.
    ASSERT_TRUE(view.OnCommand(32861));
    EXPECT_STREQ(renderSettings.sphereShader.fragment, "Sphere.high.frag");
    // Turning the mode off and on again keeps the pair last chosen.
    ASSERT_TRUE(view.OnCommand(32859));
    // Quality drops to 0 while the mode is off; the pair must survive that too.
    ASSERT_TRUE(view.OnCommand(135));
    ASSERT_TRUE(view.OnCommand(32859));
    EXPECT_TRUE(option(view, kSphereShader));
    EXPECT_STREQ(renderSettings.sphereShader.fragment, "Sphere.high.frag");
}

// Scheme 4 has no check mark of its own, but selecting it still has to clear the mark of scheme 0.
// The follow mark comes from followIndex and not from the last command.
TEST_F(SceneViewTest, PositionSchemeAndFollowHaveTheirOwnRules)
{
    ASSERT_TRUE(view.OnCommand(32917));
    EXPECT_EQ(view.particleSystem.colorScheme(), 4);
    EXPECT_FALSE(platform.checks.count(32917));
    EXPECT_FALSE(platform.checks.at(32801));

    view.marks.followIndex = 7;
    // The index was written directly, without a command that would bring the menu up to date, so
    // the marks are synced by hand.
    view.SyncMenuChecks();
    EXPECT_TRUE(platform.checks.at(32793));
}

// An unavailable command stays in the table and can be found, yet OnCommand answers false for it
// just as for an unknown number.
TEST_F(SceneViewTest, CommandsWhoseFeatureIsMissingAreUnavailable)
{
    for (int id : {57616, 32827}) {
        SCOPED_TRACE(id);
        const Command* command = findCommand(id);
        ASSERT_NE(command, nullptr);
        EXPECT_FALSE(command->available());
        EXPECT_FALSE(view.OnCommand(id));
    }
    EXPECT_FALSE(view.OnCommand(12345));
    // A command that was not carried out must not touch the menu either; nothing before this point
    // has set a check mark.
    EXPECT_TRUE(platform.checks.empty());
}

// Commands are looked up by id, so two rows with the same id would be ambiguous. insert() reports
// false in second for an id already seen.
TEST_F(SceneViewTest, CommandIdsAreUnique)
{
    std::set<int> seen;
    for (const Command& command : commandTable())
        EXPECT_TRUE(seen.insert(command.id).second) << command.id;
}

// The prompt starts in the folder part of the last loaded path, here "/data/runs" from
// "/data/runs/old.dat". The chosen path replaces it as soon as the load has started, without
// waiting for its end.
TEST_F(SceneViewTest, OpenDatafileStartsInTheLastFolderAndLoads)
{
    view.recent.lastLoad = "/data/runs/old.dat";
    std::string path = dir.write("run.dat", particleRun(1, 2));
    platform.fileAnswers.push_back(path);
    ASSERT_TRUE(view.OnCommand(130));
    ASSERT_EQ(platform.filePrompts.size(), 1u);
    EXPECT_EQ(platform.filePrompts[0].title, "Open Input File");
    EXPECT_EQ(platform.filePrompts[0].folder, "/data/runs");
    EXPECT_EQ(platform.filePrompts[0].filters.front().description, "All Files");
    EXPECT_EQ(view.status.text, "Started file loading.");
    EXPECT_EQ(view.recent.lastLoad, path);
}

// File > Open Additional Datafile adds the frames of a file of the same
// particles after those loaded.
TEST_F(SceneViewTest, OpenAdditionalDatafileAppendsFrames)
{
    platform.fileAnswers.push_back(dir.write("first.dat", particleRun(2, 3)));
    ASSERT_TRUE(view.OnCommand(130));
    waitForLoad();
    // The first tick notices that the load is done and the second reports it and releases the
    // loader. Until then another load would be refused.
    view.PollJobs();
    view.PollJobs();
    platform.fileAnswers.push_back(dir.write("more.dat", particleRun(3, 3)));
    ASSERT_TRUE(view.OnCommand(131));
    EXPECT_EQ(platform.filePrompts.back().title, "Open Additional Input File");
    EXPECT_EQ(view.status.text, "Started additional file load.");
    waitForLoad();
    // Two frames from the first file and three from the second; the number of particles stays that
    // of the run.
    EXPECT_EQ(view.particleSystem.frameCount(), 5);
    EXPECT_EQ(view.particleSystem.particleCount(), 3);
}

// A dump counts timesteps, so the time of a frame needs the step size from the prompt: 2000 steps
// of 1e-4 seconds give 0.2 seconds.
TEST_F(SceneViewTest, OpenDatafileTakesTheDumpTimestepSize)
{
    std::string path = dir.write("run.liggghts",
                                 "ITEM: TIMESTEP\n2000\nITEM: NUMBER OF ATOMS\n1\n"
                                 "ITEM: ATOMS id x y z\n1 0 0 0\n");
    platform.fileAnswers.push_back(path);
    platform.timestepAnswer = 1e-4;
    ASSERT_TRUE(view.OnCommand(130));
    waitForLoad();
    EXPECT_EQ(view.particleSystem.frameTimeUnit(), FrameTimeUnit::Second);
    EXPECT_DOUBLE_EQ(view.particleSystem.frameTime(0), 0.2);
}

// No answers are queued, which the platform treats as a cancel. The commands still return true,
// since a cancelled prompt counts as handled, but no job may start and no message may appear.
TEST_F(SceneViewTest, CancelledPromptsChangeNothing)
{
    view.recent.lastLoad = "plain.dat";
    for (int id : {130, 131, 32811, 32851, 32794, 32856}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(view.OnCommand(id));
        // No folder part: the platform's own starting folder.
        EXPECT_EQ(platform.filePrompts.back().folder, "");
    }
    EXPECT_FALSE(view.jobs.dataLoader);
    EXPECT_FALSE(view.jobs.descriptorParser);
    EXPECT_EQ(view.status.text, "");
}

// A missing or negative number ends the command silently, while a positive one outside 1 to 16384
// earns a message. Fractions are cut off, so 640.9 becomes 640, and 0.5 is positive yet too small.
// The limit has to be judged on the double, since converting 1e300 to int is undefined.
TEST_F(SceneViewTest, ArbitrarySizeNeedsBothNumbersPositive)
{
    struct Case {
        std::vector<double> answers;
        bool resized;
        const char* message;
    } cases[] = {{{640.9, 480}, true, ""},
                 {{}, false, ""},
                 {{640}, false, ""},
                 {{-5, 480}, false, ""},
                 {{0.5, 480}, false, "Window sizes go from 1 to 16384 pixels."},
                 {{100000, 480}, false, "Window sizes go from 1 to 16384 pixels."},
                 {{640, 1e300}, false, "Window sizes go from 1 to 16384 pixels."},
                 {{16384, 16384}, true, ""}};
    for (const Case& c : cases) {
        platform.resizes.clear();
        view.status.text.clear();
        // Assigning replaces answers that an earlier case may have left unused, which would
        // otherwise shift into this one.
        platform.numberAnswers.assign(c.answers.begin(), c.answers.end());
        ASSERT_TRUE(view.OnCommand(32896));
        // The height is the second question and is asked even when the width was cancelled or
        // negative.
        EXPECT_EQ(platform.numberPrompts.back(), "Window Height");
        if (c.resized)
            EXPECT_EQ(platform.resizes.size(), 1u);
        else
            EXPECT_TRUE(platform.resizes.empty());
        EXPECT_EQ(view.status.text, c.message);
    }
    // The loop only counts the resizes, so the truncated size itself is checked here.
    platform.numberAnswers = {640.9, 480};
    view.OnCommand(32896);
    EXPECT_EQ(platform.resizes.back(), std::make_pair(640, 480));
    ASSERT_TRUE(view.OnCommand(32817));
    EXPECT_EQ(platform.resizes.back(), std::make_pair(1280, 960));
}

// The same command enters and leaves full screen. The text is cleared in between, because the hint
// from entering would otherwise still be there.
TEST_F(SceneViewTest, FullScreenHintOnlyWhenEntering)
{
    ASSERT_TRUE(view.OnCommand(164));
    EXPECT_EQ(view.status.text, "Press Escape to exit fullscreen mode.");
    view.status.text.clear();
    ASSERT_TRUE(view.OnCommand(164));
    EXPECT_EQ(view.status.text, "");
}

TEST_F(SceneViewTest, BenchmarkFrameOpensItsDialogUnlessALoadRuns)
{
    ASSERT_TRUE(view.OnCommand(172));
    // operator[] adds a false entry for a dialog that was never shown, so the check after clear()
    // below reads false and does not throw.
    EXPECT_TRUE(platform.dialogs[DialogId::RandomFrame]);
    platform.dialogs.clear();
    // No PollJobs follows, so the view still holds the loader and the command is refused however
    // quickly the small file is read.
    view.StartLoad(dir.write("run.dat", particleRun(1, 2)), false);
    ASSERT_TRUE(view.OnCommand(172));
    EXPECT_EQ(view.status.text, "Cannot generate frame: file loading already in progress.");
    EXPECT_FALSE(platform.dialogs[DialogId::RandomFrame]);
}

TEST_F(SceneViewTest, ReportAndHelpGoToMessageBoxes)
{
    loadToEnd(dir.write("run.dat", particleRun(2, 3)));
    ASSERT_TRUE(view.OnCommand(32919));
    ASSERT_TRUE(view.OnCommand(32799));
    ASSERT_EQ(platform.messageBoxes.size(), 2u);
    // The expected texts come from the same functions the commands use, so this checks where the
    // text goes and not its wording.
    EXPECT_EQ(platform.messageBoxes[0].second, view.particleSystem.buildDataReport());
    EXPECT_EQ(platform.messageBoxes[1].second, commandLineHelp());
}

// Covers an empty view, a plain run, a dump with ids that is pasted back in, and each way the
// clipboard can fail.
TEST_F(SceneViewTest, CopyFramePutsTheCurrentFrameOnTheClipboardOrSaysWhyNot)
{
    EXPECT_TRUE(view.OnCommand(32840));  // nothing loaded: nothing happens
    EXPECT_TRUE(platform.clipboard.empty());
    EXPECT_TRUE(platform.messageBoxes.empty());
    loadToEnd(dir.write("run.dat", particleRun(3, 2)));
    view.playback.currentFrame = 1;
    ASSERT_TRUE(view.OnCommand(32840));
    std::ostringstream frame;
    view.particleSystem.writeFrameText(1, frame);
    EXPECT_EQ(platform.clipboard, frame.str());
    // One heading line and one line for each of the two particles.
    EXPECT_EQ(std::count(platform.clipboard.begin(), platform.clipboard.end(), '\n'), 3);
    EXPECT_TRUE(platform.messageBoxes.empty());
    // A dump's lines are named by its ids, in a comment our reader skips.
    loadToEnd(dir.write("ids.dump",
                        "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n2\nITEM: BOX BOUNDS pp pp pp\n"
                        "0 1\n0 1\n0 1\nITEM: ATOMS id x y z\n58 0.1 0 0\n3 0.2 0 0\n"));
    view.playback.currentFrame = 0;
    ASSERT_TRUE(view.OnCommand(32840));
    // rfind with position 0 tests for a prefix. The ids are listed in the order of the file, 58
    // before 3, ahead of the frame heading.
    EXPECT_EQ(platform.clipboard.rfind("# ids: 58 3\n*\t0\n", 0), 0u) << platform.clipboard;
    // Loading the copied text as a file shows that the id comment does not disturb the reader:
    // both particles come back.
    loadToEnd(dir.write("pasted.dat", platform.clipboard));
    EXPECT_EQ(view.particleSystem.particleCount(), 2);
    loadToEnd(dir.write("run.dat", particleRun(3, 2)));
    const std::pair<ClipboardFailure, const char*> failures[] = {
        {ClipboardFailure::cannotOpen, "Cannot open the Clipboard"},
        {ClipboardFailure::cannotEmpty, "Cannot empty the Clipboard"},
        {ClipboardFailure::cannotSet, "Unable to set Clipboard data"},
    };
    for (const auto& [failure, message] : failures) {
        // Cleared for every failure, so that exactly one box, the one for this failure, is
        // expected.
        platform.messageBoxes.clear();
        platform.clipboardFailure = failure;
        view.OnCommand(32840);
        ASSERT_EQ(platform.messageBoxes.size(), 1u);
        EXPECT_EQ(platform.messageBoxes[0].second, message);
    }
}

TEST_F(SceneViewTest, ToolWindowsAreShownByTheirCommands)
{
    ASSERT_TRUE(view.OnCommand(32883));
    EXPECT_TRUE(platform.dialogs[DialogId::Visibility]);
    ASSERT_TRUE(view.OnCommand(32805));
    EXPECT_TRUE(platform.dialogs[DialogId::Positioner]);
}

TEST_F(SceneViewTest, SpheresTakeTheRadiusAsked)
{
    ShapeLibrary library;
    // The view only borrows the library, which is local to this test. The pointer is reset at the
    // end because the fixture's view outlives it.
    view.shapeLibrary = &library;
    loadToEnd(dir.write("run.dat", particleRun(1, 3)));
    platform.numberAnswers = {0.25};
    ASSERT_TRUE(view.OnCommand(32915));
    EXPECT_EQ(platform.numberPrompts.back(), "Input Sphere Radius");
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(view.particleSystem.record(i).radius, 0.25f);
    view.shapeLibrary = nullptr;
}

TEST_F(SceneViewTest, ViewAlongAxisAimsAtTheOrigin)
{
    for (int id : {153, 32783, 155}) {
        // Target and remaining steps are set away from the expected result each time, so that
        // neither check can pass on what the previous axis left.
        view.camera.target = {1, 2, 3};
        view.camera.stepsLeft = 0;
        ASSERT_TRUE(view.OnCommand(id));
        EXPECT_EQ(view.camera.target, (Vec3d{0, 0, 0}));
        EXPECT_GT(view.camera.stepsLeft, 0);
    }
}

TEST_F(SceneViewTest, MarksAndProjection)
{
    loadToEnd(dir.write("run.dat", particleRun(1, 3)));
    // The command turns mark state 1 into -1, and the particle must still be drawn afterwards.
    view.particleSystem.setMarkState(1, 1);
    ASSERT_TRUE(view.OnCommand(144));
    EXPECT_TRUE(view.particleSystem.isDrawn(1));
    EXPECT_EQ(view.particleSystem.record(1).markState, -1);

    int projection = view.camera.projection;
    ASSERT_TRUE(view.OnCommand(32788));
    EXPECT_NE(view.camera.projection, projection);
}

TEST_F(SceneViewTest, GradientPresetsReplaceTheGradient)
{
    ASSERT_TRUE(view.OnCommand(32836));
    // Equal components at the middle mean grey. The second preset must give a colour there, which
    // shows that the gradient was really replaced.
    Vec3 mid = currentGradient().lookup(0.5);
    EXPECT_FLOAT_EQ(mid.x, mid.y);
    EXPECT_FLOAT_EQ(mid.y, mid.z);
    ASSERT_TRUE(view.OnCommand(32834));
    mid = currentGradient().lookup(0.5);
    EXPECT_FALSE(mid.x == mid.y && mid.y == mid.z);
}

TEST_F(SceneViewTest, ExitAsksThePlatform)
{
    ASSERT_TRUE(view.OnCommand(57665));
    EXPECT_EQ(platform.exits, 1);
}

TEST_F(SceneViewTest, HelpCommandsOpenThePagesBesideTheProgramAndTheAboutBox)
{
    ASSERT_TRUE(view.OnCommand(167));
    ASSERT_TRUE(view.OnCommand(32790));
    ASSERT_EQ(platform.opened.size(), 2u);
    // Only the end of the path is compared, as the folder before it depends on where the program
    // is.
    EXPECT_TRUE(platform.opened[0].ends_with("/help/GranuluxHelp.html")) << platform.opened[0];
    EXPECT_TRUE(platform.opened[1].ends_with("/help/ShortcutKeys.html")) << platform.opened[1];
    EXPECT_TRUE(std::filesystem::exists(platform.opened[0])) << "installed beside the program";
    ASSERT_TRUE(view.OnCommand(57664));
    EXPECT_TRUE(platform.dialogs[DialogId::About]);
    ASSERT_TRUE(view.OnCommand(156));
    EXPECT_TRUE(platform.dialogs[DialogId::ImageOptions]);
}

TEST_F(SceneViewTest, MarkParticleByIdMarksWhatIsAskedAndNothingOnCancel)
{
    loadToEnd(dir.write("run.dat", particleRun(1, 5)));
    // Collects the marks from the particle records. The view's own markedParticles list is
    // compared separately, because it keeps repeats that the records cannot show.
    auto marked = [&] {
        std::vector<int> m;
        for (int i = 0; i < view.particleSystem.particleCount(); ++i)
            if (view.particleSystem.record(i).markState == kMarked)
                m.push_back(i);
        return m;
    };
    // Cancelled: nothing, not particle 0.
    ASSERT_TRUE(view.OnCommand(32844));
    EXPECT_EQ(platform.numberPrompts.back(), "Particle ID");
    EXPECT_TRUE(marked().empty());
    EXPECT_TRUE(view.marks.markedParticles.empty());
    // Truncated towards zero; always marks, and is listed each time.
    for (double answer : {2.9, 2.0, 4.0})
        platform.numberAnswers.push_back(answer);
    view.OnCommand(32844);
    view.OnCommand(32844);
    EXPECT_TRUE(view.KeyDown('I'));
    EXPECT_EQ(marked(), (std::vector<int>{2, 4}));
    EXPECT_EQ(view.marks.markedParticles, (std::vector<int>{2, 2, 4}));
    EXPECT_TRUE(view.status.text.find("Particle") == std::string::npos);
    // Outside the particles, 2^31 and beyond int, not a number: ignored.
    for (double answer : {5.0, -1.0, -0.5, 2147483648.0, 1e300, std::nan("")})
        platform.numberAnswers.push_back(answer);
    // One command for each queued answer. Five of the six are ignored, so the list grows by a
    // single entry.
    for (int k = 0; k < 6; ++k)
        view.OnCommand(32844);
    EXPECT_EQ(marked(), (std::vector<int>{0, 2, 4}));  // -0.5 truncates to 0
    EXPECT_EQ(view.marks.markedParticles, (std::vector<int>{2, 2, 4, 0}));
}

// In a dump, Mark by ID takes the file's ids, in whatever order the file
// gives them; a row number that is no id marks nothing.
TEST_F(SceneViewTest, MarkParticleByIdTakesADumpsIds)
{
    loadToEnd(dir.write("ids.dump",
                        "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n3\nITEM: BOX BOUNDS pp pp pp\n"
                        "0 1\n0 1\n0 1\nITEM: ATOMS id x y z\n58 0.1 0 0\n3 0.2 0 0\n1001 0.3 0 0\n"));
    const ParticleSystem& s = view.particleSystem;
    ASSERT_TRUE(s.idsGiven());
    // Translating id to particle and back must return the same id, whatever order the particles
    // are stored in.
    for (std::int64_t id : {58, 3, 1001})
        EXPECT_EQ(s.particleId(s.particleOfId(id)), id);
    // Row 1 exists among the three particles, but no particle has the id 1, so the lookup gives
    // -1.
    EXPECT_EQ(s.particleOfId(1), -1);
    for (double answer : {1001.0, 1.0})
        platform.numberAnswers.push_back(answer);
    view.OnCommand(32844);
    view.OnCommand(32844);
    ASSERT_EQ(view.marks.markedParticles.size(), 1u);
    // The list holds rows and not ids. The row is therefore checked through its id and through the
    // x of 0.3 that the file gives for 1001.
    const int row = view.marks.markedParticles[0];
    EXPECT_EQ(s.particleId(row), 1001);
    EXPECT_FLOAT_EQ(s.record(row).position(0).x, 0.3f);
}

TEST_F(SceneViewTest, PickCommandsSetTheirModesAndFollowToggles)
{
    ASSERT_TRUE(view.OnCommand(137));
    EXPECT_EQ(view.interactionMode, 4);
    EXPECT_EQ(view.status.text, "Pick particle for marking.");
    ASSERT_TRUE(view.OnCommand(32812));
    EXPECT_EQ(view.interactionMode, 9);
    EXPECT_EQ(view.status.text, "Pick particle to hide.");
    ASSERT_TRUE(view.OnCommand(32793));
    // Following borrows the marking mode, 4, and tells itself apart by this flag. The check mark
    // stays off until a particle is actually followed.
    EXPECT_TRUE(view.marks.pickForFollow);
    EXPECT_EQ(view.interactionMode, 4);
    EXPECT_FALSE(platform.checks.at(32793));
    // With a particle being followed the same command releases it, setting the index to -1, and
    // starts no new pick.
    view.marks.followIndex = 3;
    ASSERT_TRUE(view.OnCommand(32793));
    EXPECT_EQ(view.marks.followIndex, -1);
    EXPECT_EQ(view.status.text, "Camera released follow mode.");
    // Without a GL view a pick press hits nothing and ends the mode.
    view.OnCommand(137);
    view.MouseDown(MouseButton::Left, 5, 5);
    EXPECT_EQ(view.interactionMode, 1);
}
