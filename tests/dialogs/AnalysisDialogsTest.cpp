/*
 * Drives the analyze, split and grid dialogs by setting their fields in code and reading back what
 * they leave behind. The fixture's view holds the loaded particles, marks and playback state that
 * the dialogs work on, while its platform object records opened graphs and colour prompts. A test
 * first prepares the view or settings, then calls init, which fills the fields from them, and only
 * then types its own values and calls onOk. Analysis results are read from platform.graphs,
 * pattern results from the particle records.
 */
#include "dialogs/DialogAnalyze.h"
#include "dialogs/DialogSplit.h"

#include "data/DataMaxima.h"
#include "viewer/SceneViewSupport.h"

#include <cmath>

namespace {

using A = DialogAnalyze;
using S = DialogSplit;

class AnalysisDialogsTest : public SceneViewTest {
protected:
    // particleRun: 4 particles, particle i at x = i, y = frame, in 3 frames
    // half a time unit apart.
    void load() { loadToEnd(dir.write("run.dat", particleRun(3, 4))); }
};

}  // namespace

TEST_F(AnalysisDialogsTest, AnalyzeStartsWithTheLastMarkedParticle)
{
    // No data is loaded here, so the marked index itself serves as the id. Marks are read in init,
    // which is why the second init is needed before the field changes from 0 to 2, the last entry
    // of {5, 2}.
    A dialog(view);
    dialog.init();
    EXPECT_EQ(dialog.text(A::kParticleId), "0");
    EXPECT_TRUE(dialog.checked(A::kQuantities[0]));
    view.marks.markedParticles = {5, 2};
    dialog.init();
    EXPECT_EQ(dialog.text(A::kParticleId), "2");
}

TEST_F(AnalysisDialogsTest, AnalyzeOpensTheParticlesHistory)
{
    load();
    A dialog(view);
    dialog.init();
    // Particle 1 has y equal to the frame number and frames are 0.5 apart, so the third point must
    // be x = 2 * 0.5 = 1 and y = 2.
    dialog.setText(A::kParticleId, "1");
    dialog.setChecked(A::kQuantities[1], true);
    ASSERT_TRUE(dialog.onOk());
    ASSERT_EQ(platform.graphs.size(), 1u);
    const auto& opened = platform.graphs[0];
    EXPECT_EQ(opened.width, 450);
    EXPECT_EQ(opened.height, 350);
    EXPECT_EQ(opened.textHeight, 0.042);
    EXPECT_EQ(opened.graph.secondLabel, "PID 1 Y Coordinate");
    ASSERT_EQ(opened.graph.points.size(), 3u);
    EXPECT_EQ(opened.graph.points[2].x, 1.0f);
    EXPECT_EQ(opened.graph.points[2].y, 2);
}

// A dump's particles go by the file's ids: the dialog offers the last
// marked particle's id and graphs the particle that has the id typed.
TEST_F(AnalysisDialogsTest, AnalyzeTakesTheDumpsIds)
{
    loadToEnd(dir.write("ids.dump",
                        "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n3\nITEM: BOX BOUNDS pp pp pp\n"
                        "0 1\n0 1\n0 1\nITEM: ATOMS id x y z\n58 0.1 0.2 0.3\n3 0.4 0.5 0.6\n"
                        "1001 0.7 0.8 0.9\n"));
    // Marks hold rows, not file ids, so the id must be turned into a row first. A negative row
    // would mean the id was not found, and marking it would make the rest of the test meaningless.
    const int row = view.particleSystem.particleOfId(1001);
    ASSERT_GE(row, 0);
    view.marks.markedParticles = {row};
    A dialog(view);
    dialog.init();
    EXPECT_EQ(dialog.text(A::kParticleId), "1001");
    dialog.setChecked(A::kQuantities[2], true);
    ASSERT_TRUE(dialog.onOk());
    ASSERT_EQ(platform.graphs.size(), 1u);
    EXPECT_EQ(platform.graphs[0].graph.secondLabel, "PID 1001 Z Coordinate (m)");
    EXPECT_EQ(platform.graphs[0].graph.firstLabel, "Step");
    ASSERT_FALSE(platform.graphs[0].graph.points.empty());
    // 0.9 is the z of the atom with id 1001. Taking the typed number as a row would find nothing,
    // as there are just three atoms.
    EXPECT_FLOAT_EQ(platform.graphs[0].graph.points[0].y, 0.9f);
}

// The window still opens, empty, and the message line says why.
TEST_F(AnalysisDialogsTest, AnalyzeParticleThatDoesNotExist)
{
    load();
    A dialog(view);
    dialog.init();
    // Four particles have ids 0 to 3, so 4 is the first one past the end. 1e12 and -0.5e10 do not
    // fit a 32-bit int and must not wrap round to an existing particle.
    for (const char* typed : {"4", "-1", "1e12", "-0.5e10"}) {
        SCOPED_TRACE(typed);
        dialog.setText(A::kParticleId, typed);
        // Cleared on every pass so that the count of 1 below belongs to this onOk alone.
        platform.graphs.clear();
        ASSERT_TRUE(dialog.onOk());
        ASSERT_EQ(platform.graphs.size(), 1u);
        EXPECT_TRUE(platform.graphs[0].graph.points.empty());
    }
    dialog.setText(A::kParticleId, "-1");
    dialog.onOk();
    EXPECT_EQ(view.status.text, "No particle -1 in the loaded data.");
}

TEST_F(AnalysisDialogsTest, SplitStartsOnYWithThePathColours)
{
    // Set before the dialog is built, so that color1 can be told apart from the default green that
    // other tests here see.
    renderSettings.pathColor1 = {0.5f, 0, 0};
    S split(view, S::Pattern::Split);
    split.init();
    EXPECT_TRUE(split.checked(S::kAxisY));
    for (int id : {S::kFirst, S::kSecond, S::kThird})
        EXPECT_EQ(split.text(id), "0");
    EXPECT_EQ(split.color1, (Vec3{0.5f, 0, 0}));
    EXPECT_EQ(split.color2, (Vec3{0, 1, 1}));

    // A grid has no third field; its spacing is an eighth of the extent.
    S grid(view, S::Pattern::Grid);
    // Asking for a field the pattern does not have throws instead of returning an empty text.
    EXPECT_THROW(grid.text(S::kThird), std::out_of_range);
    // The maxima are shared by the whole program, so they are reset to keep earlier loads from
    // changing the spacing. With none raised the field shows 0.1; an extent of 1.7 gives 1.7 / 8 =
    // 0.2125, shown as 0.21.
    resetDataMaxima();
    grid.init();
    EXPECT_EQ(grid.text(S::kFirst), "0.1");
    raiseDataMaxima({1.7f, 0, 0}, {}, {});
    grid.init();
    EXPECT_EQ(grid.text(S::kSecond), "0.21");
}

TEST_F(AnalysisDialogsTest, PickedColoursStayInTheDialog)
{
    S split(view, S::Pattern::Split);
    split.init();
    // Just one answer is queued, so the second pick finds none and counts as cancelled.
    platform.colourAnswers = {{1, 1, 0}};
    split.onControl(S::kPickColor2);
    EXPECT_EQ(split.color2, (Vec3{1, 1, 0}));
    // The picker is offered the colour the dialog held before the pick, not the new one.
    EXPECT_EQ(platform.colourPrompts.back(), (Vec3{0, 1, 1}));
    split.onControl(S::kPickColor1);  // cancelled
    EXPECT_EQ(split.color1, (Vec3{0, 1, 0}));
    EXPECT_EQ(renderSettings.pathColor2, (Vec3{0, 1, 1}));
}

TEST_F(AnalysisDialogsTest, SplitOkPaintsTheShownFrame)
{
    load();
    // Chosen before onOk because the pattern is worked out from positions in the current frame: in
    // frame 2 every particle has y = 2, above the plane at 1.5, and so gets color1.
    view.playback.currentFrame = 2;
    S split(view, S::Pattern::Split);
    split.init();
    split.setText(S::kSecond, "1.5");  // the plane y = 1.5, below frame 2's particles
    ASSERT_TRUE(split.onOk());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(view.particleSystem.record(i).currentColor, (Vec3{0, 1, 0}));
    // Choosing X replaces Y. Particle 1 lies exactly on the plane x = 1 and gets color2, while
    // particle 2 beyond it gets color1, so a particle on the plane does not count as past it.
    split.setChecked(S::kAxisX, true);
    split.setText(S::kFirst, "1");
    ASSERT_TRUE(split.onOk());
    EXPECT_EQ(view.particleSystem.record(1).currentColor, (Vec3{0, 1, 1}));
    EXPECT_EQ(view.particleSystem.record(2).currentColor, (Vec3{0, 1, 0}));
    // No axis chosen: the dialog stays open and nothing changes.
    split.setChecked(S::kAxisX, false);
    // Had this plane been applied, particle 2 at x = 2 would fall short of 5 and turn to color2.
    split.setText(S::kFirst, "5");
    EXPECT_FALSE(split.onOk());
    EXPECT_EQ(view.particleSystem.record(2).currentColor, (Vec3{0, 1, 0}));
}

TEST_F(AnalysisDialogsTest, GridOkWithUnreadableSpacingOnlyClears)
{
    load();
    S split(view, S::Pattern::Split);
    split.init();
    // Paints a pattern first; without it the flags checked at the end could be false simply
    // because nothing was ever painted.
    ASSERT_TRUE(split.onOk());
    S grid(view, S::Pattern::Grid);
    grid.init();
    grid.setText(S::kFirst, "wide");
    ASSERT_TRUE(grid.onOk());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(view.particleSystem.record(i).hasPatternColor);
}

// A run streamed from disk: the window opens once a pass has read the frames.
TEST_F(AnalysisDialogsTest, AnalyzeOfAStreamedRunOpensOnceItsFramesAreRead)
{
    {
        // The inner block limits the budget to the load; the analysis below runs after it has gone
        // out of scope.
        BudgetOf budget(4, 4);
        loadToEnd(dir.write("run.dat", particleRun(12, 4)));
    }
    // Stops the test if the run was not streamed, since the graph would then not depend on a pass.
    ASSERT_TRUE(FramePass::streamed(view.particleSystem));
    A dialog(view);
    dialog.init();
    dialog.setText(A::kParticleId, "2");
    dialog.setChecked(A::kQuantities[1], true);
    ASSERT_TRUE(dialog.onOk());
    // onOk has already reported success, yet no graph exists until the pass is done.
    EXPECT_TRUE(platform.graphs.empty());
    waitForPasses();
    ASSERT_EQ(platform.graphs.size(), 1u);
    const Graph& graph = platform.graphs[0].graph;
    EXPECT_EQ(graph.secondLabel, "PID 2 Y Coordinate");
    ASSERT_EQ(graph.points.size(), 12u);
    for (int f = 0; f < 12; ++f)
        EXPECT_EQ(graph.points[f].y, float(f)) << "frame " << f;
}
