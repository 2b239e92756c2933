#include "analysis/Graph.h"
#include "render/RenderSettings.h"
#include "viewer/CommandTable.h"
#include "viewer/SceneView.h"
#include "viewer/ViewController.h"

#include <cmath>

namespace {

const std::vector<FileFilter> kGraphFilters = {{".dat Files", "*.dat;*.DAT"}, {"All Files", "*"}};

// Graph files and legends open in windows of these sizes, with text of this
// height (a share of the window).
constexpr double kTextHeight = 0.05;

void graphFromFile(SceneView& view)
{
    std::string path;
    if (!view.AskOpenFileName("Load Graph Data", kGraphFilters, path))
        return;
    Graph graph;
    std::string why;
    // The window opens anyway, with what could be read.
    if (!graph.loadFile(path, why))
        view.ShowMessage("Graph data not read from " + path + ": " + why + ".");
    view.platform.openGraphWindow(graph, 250, 250, kTextHeight);
}

// kind 0: translational, 1: angular velocity; both go to the top of the
// gradient at the colour scale's maximum.
void legend(SceneView& view, int kind)
{
    const VectorSettings& scale = renderSettings.vectors;
    Graph graph;
    graph.makeLegend(kind, kind == 0 ? scale.maxVelocity : scale.maxRVelocity);
    view.platform.openGraphWindow(graph, 200, 450, kTextHeight);
}

// The cone's apex and aim point moved back along a fixed direction 25
// degrees below the x axis by the offset asked for (0 when cancelled).
void setSprayCone(SceneView& view)
{
    double offset = 0;
    view.platform.askNumber("Spray Offset", offset);
    const double theta = 0.4363323129985824;
    const double dx = offset * std::cos(theta);
    const double dy = offset * std::sin(theta);
    renderSettings.conePosition = toFloats({-dx, -dy, 0});
    renderSettings.coneTarget = toFloats({0.44464 - dx, -0.707107 - dy, 0});
    // The handle of a cone point being moved follows.
    if (view.interactionMode == ModeMoveConePosition || view.interactionMode == ModeMoveConeTarget)
        view.viewController->SetInteractionMode(view.interactionMode);
    frameCacheValid = false;
    view.RequestRedraw();
}

// A pattern changes what every particle is drawn with.
Command pattern(int id, const char* text, DialogId which)
{
    return {id, Menu::Analysis, text, [which](SceneView& v) {
                v.platform.showDialog(which, true);
                frameCacheValid = false;
            }};
}

}  // namespace

std::vector<Command> analysisCommands()
{
    const Menu a = Menu::Analysis;
    return {
        {32827, a, "&Graph Properties"},
        {32893, a, "Create &Particle Analysis Graph",
         [](SceneView& v) { v.platform.showDialog(DialogId::AnalysisGraph, true); }},
        {32826, a, "&Create Graph from File", graphFromFile},
        {32841, a, "Create &Trans. Velocity Legend", [](SceneView& v) { legend(v, 0); }},
        {32842, a, "Create &Angular Velocity Legend", [](SceneView& v) { legend(v, 1); }},
        pattern(32903, "Apply Color Grid", DialogId::ColorGrid),
        pattern(32904, "Apply Color Split", DialogId::ColorSplit),
        {32843, a, "Set Spray Cone", setSprayCone},
    };
}
