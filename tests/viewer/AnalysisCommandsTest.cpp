/*
 * Sends menu command ids and a key to the view and checks what reaches the platform and the render
 * settings. Answers to prompts are queued on the platform before a command runs, and a prompt with
 * no answer left counts as cancelled. Opened graphs and dialogs are recorded there and compared
 * afterwards.
 */
#include "viewer/CommandTable.h"
#include "viewer/SceneViewSupport.h"
#include "viewer/ViewController.h"

#include <cmath>

namespace {

class AnalysisCommandsTest : public SceneViewTest {
protected:
    // The cone points stay in the plane z = 0, so z is compared exactly while x and y get a
    // rounding tolerance.
    void expectNear(const Vec3& got, double x, double y)
    {
        EXPECT_NEAR(got.x, x, 1e-6);
        EXPECT_NEAR(got.y, y, 1e-6);
        EXPECT_EQ(got.z, 0);
    }
};

}  // namespace

TEST_F(AnalysisCommandsTest, SprayConeMovesBackAlongItsDirection)
{
    platform.numberAnswers = {2};
    EXPECT_TRUE(view.OnCommand(32843));
    EXPECT_EQ(platform.numberPrompts.back(), "Spray Offset");
    // The offset 2 is split along the cone's direction: c is about 1.813 and s about 0.845.
    // Position and target both move by (-c, -s), which keeps the direction unchanged.
    const double c = 2 * std::cos(0.4363323129985824), s = 2 * std::sin(0.4363323129985824);
    expectNear(renderSettings.conePosition, -c, -s);
    expectNear(renderSettings.coneTarget, 0.44464 - c, -0.707107 - s);
    // A cancelled prompt is an offset of 0; the handle of a moved cone point follows.
    view.viewController->SetInteractionMode(ModeMoveConeTarget);
    // The queue is empty now. The points return to their starting places, so an offset counts from
    // the unmoved cone and does not add to the previous one.
    EXPECT_TRUE(view.OnCommand(32843));
    expectNear(renderSettings.conePosition, 0, 0);
    expectNear(renderSettings.coneTarget, 0.44464, -0.707107);
    // Compared exactly, since the handle has to sit on the target itself.
    EXPECT_EQ(view.viewController->handleMarker.end, renderSettings.coneTarget);
}

TEST_F(AnalysisCommandsTest, GraphFromFileOpensAWindowEvenWhenTheFileIsBad)
{
    // In the good file a tab separates the labels, and the row of six numbers is not counted as a
    // point, which leaves two. The bad file has a space between its labels.
    platform.fileAnswers = {dir.write("g.dat", "t\tv\n0 0 10 1 2 0.2\n1 0.5\n2 0.25\n"), dir.write("bad.dat", "t v\n")};
    EXPECT_TRUE(view.OnCommand(32826));
    EXPECT_EQ(platform.filePrompts.back().title, "Load Graph Data");
    ASSERT_EQ(platform.graphs.size(), 1u);
    EXPECT_EQ(platform.graphs[0].graph.points.size(), 2u);
    EXPECT_EQ(platform.graphs[0].graph.secondLabel, "v");
    EXPECT_EQ(platform.graphs[0].width, 250);
    EXPECT_EQ(platform.graphs[0].height, 250);
    EXPECT_EQ(platform.graphs[0].textHeight, 0.05);

    EXPECT_TRUE(view.OnCommand(32826));
    ASSERT_EQ(platform.graphs.size(), 2u);
    // The window opens with a default label, and the reason for the failure goes to the status
    // text.
    EXPECT_EQ(platform.graphs[1].graph.secondLabel, "Y Var");
    EXPECT_NE(view.status.text.find("no two labels separated by a tab"), std::string::npos) << view.status.text;

    EXPECT_TRUE(view.OnCommand(32826));  // cancelled
    EXPECT_EQ(platform.graphs.size(), 2u);
}

TEST_F(AnalysisCommandsTest, LegendsReachTheColourScalesMaxima)
{
    // The two maxima differ so that a legend taking the wrong one would show: kind 1 must get 3
    // and kind 2 must get 40.
    renderSettings.vectors.maxVelocity = 3;
    renderSettings.vectors.maxRVelocity = 40;
    EXPECT_TRUE(view.OnCommand(32841));
    EXPECT_TRUE(view.OnCommand(32842));
    ASSERT_EQ(platform.graphs.size(), 2u);
    EXPECT_EQ(platform.graphs[0].graph.legendKind, 1);
    EXPECT_EQ(platform.graphs[0].graph.legendMax, 3);
    EXPECT_EQ(platform.graphs[1].graph.legendKind, 2);
    EXPECT_EQ(platform.graphs[1].graph.legendMax, 40);
    EXPECT_EQ(platform.graphs[1].width, 200);
    EXPECT_EQ(platform.graphs[1].height, 450);
}

TEST_F(AnalysisCommandsTest, DialogsOfTheAnalysisMenu)
{
    const std::pair<int, DialogId> cases[] = {{32832, DialogId::GradientEditor},
                                              {32893, DialogId::AnalysisGraph},
                                              {32903, DialogId::ColorGrid},
                                              {32904, DialogId::ColorSplit}};
    for (const auto& [id, dialog] : cases) {
        SCOPED_TRACE(id);
        // Set again before each command, so the false found after the loop comes from the last
        // one, ColorSplit.
        frameCacheValid = true;
        EXPECT_TRUE(view.OnCommand(id));
        EXPECT_TRUE(platform.dialogs.at(dialog));
    }
    EXPECT_FALSE(frameCacheValid);
    // Drops the entry the loop left for the gradient editor, so the one found below must come from
    // the key.
    platform.dialogs.clear();
    EXPECT_TRUE(view.KeyDown('E'));
    EXPECT_TRUE(platform.dialogs.at(DialogId::GradientEditor));
}
