#include "dialogs/DialogAnalyze.h"

#include "analysis/Graph.h"
#include "analysis/ParticleHistory.h"
#include "data/FramePass.h"
#include "dialogs/NumberPrompt.h"
#include "viewer/SceneView.h"

#include <cmath>
#include <memory>

namespace {

std::vector<DialogControl> analyzeControls()
{
    std::vector<DialogControl> controls = {
        {.id = DialogAnalyze::kParticleId, .kind = ControlKind::Edit, .label = "Particle ID:", .maxLength = 254},
    };
    // One set of radios: boxes of their own would let the desktop check one in each.
    for (int q = 0; q < kHistoryQuantities; ++q)
        controls.push_back({.id = DialogAnalyze::kQuantities[q],
                            .kind = ControlKind::Radio,
                            .label = quantityName(q),
                            .group = "Quantity"});
    return controls;
}

}  // namespace

DialogAnalyze::DialogAnalyze(SceneView& view) : DialogModel(analyzeControls()), view_(view) {}

void DialogAnalyze::init()
{
    const std::vector<int>& marked = view_.marks.markedParticles;
    setText(kParticleId, std::to_string(view_.particleSystem.particleId(marked.empty() ? 0 : marked.back())));
    setChecked(kQuantities[0], true);
}

int DialogAnalyze::quantity() const
{
    for (int q = 0; q < kHistoryQuantities; ++q)
        if (checked(kQuantities[q]))
            return q;
    return 0;
}

// The window opens whatever the id: a particle that does not exist leaves
// its graph empty, and the message line says why.
bool DialogAnalyze::onOk()
{
    // The id the file gives; the graph is of the particle that has it.
    double typed = std::trunc(parseNumberPrompt(text(kParticleId)));
    int index = std::abs(typed) < 9.2e18 ? view_.particleSystem.particleOfId(static_cast<std::int64_t>(typed)) : -1;
    auto history = std::make_shared<ParticleHistory>(view_.particleSystem, index, quantity());
    if (index < 0 || !history->valid()) {
        view_.ShowMessage("No particle " + text(kParticleId) + " in the loaded data.");
        view_.platform.openGraphWindow(Graph{}, kWidth, kHeight, kTextHeight);
        return true;
    }
    // The frames of a run streamed from disk are read first; the window
    // opens once they are.
    auto pass = std::make_unique<FramePass>(view_.particleSystem, history->frames(),
                                            [history](int f, const FrameArrays& a) { history->visit(f, a); });
    SceneView& view = view_;
    view_.RunPass("Graph of particle " + std::to_string(view_.particleSystem.particleId(index)), std::move(pass),
                  [history, &view](const PassJob& job) {
                      if (!job.pass->complete())
                          return;
                      Graph graph;
                      history->show(graph);
                      view.platform.openGraphWindow(graph, kWidth, kHeight, kTextHeight);
                  });
    return true;
}
