// The Analysis menu's volume commands.
#include "analysis/VolumeData.h"
#include "viewer/CommandTable.h"
#include "viewer/SceneView.h"

#include <cmath>
#include <memory>

namespace {

void loadVolume(SceneView& view)
{
    std::string path;
    // Leaving here keeps the present volume, as currentVolume() is handed to the loader only
    // further down.
    if (!view.AskOpenFileName("Load Volumetric Data", {{".raw Files", "*.raw"}, {"All Files", "*.*"}}, path))
        return;
    VolumeData& volume = currentVolume();
    std::string error;
    const bool loaded = loadRawVolume(path, volume, error);
    // A failure is said; so is a volume that holds only zeros.
    if (!error.empty())
        view.ShowMessage(error);
    else if (!loaded)
        view.ShowMessage("The volume holds only zeros; the test ball stays.");
    else
        view.ShowMessage("Volume loaded: " + std::to_string(volume.nx) + " x " + std::to_string(volume.ny) + " x " +
                         std::to_string(volume.nz) + " voxels.");
    view.RequestRedraw();
}

// Sizes outside 1 to 1024, and NaN, end quietly; those from 513 up to 1024 get the message.
void densityVolume(SceneView& view)
{
    double value = 0;
    if (!view.platform.askNumber("Enter cube's voxel dimension", value) || !(value >= 1 && value <= 1024))
        return;
    // The fraction is dropped before the size test, so 512.9 counts as 512. 512 cubed is exactly
    // 2^27 and passes; 513 cubed is 135005697 and is refused.
    const int n = static_cast<int>(value);
    // Four bytes a voxel for the values and as many for the texture.
    if (double(n) * n * n > double(std::size_t{1} << 27)) {
        view.ShowMessage("A density volume has at most 512 voxels a side.");
        return;
    }
    // Shared ownership, because both the frame visitor and the completion callback hold the grid
    // and either may outlive this function.
    auto density = std::make_shared<DensityVolume>(densityVolumeOf(view.particleSystem, n));
    auto pass = std::make_unique<FramePass>(view.particleSystem, DensityVolume::frames(view.particleSystem),
                                            [density](int, const FrameArrays& a) { density->visit(a); });
    // The visible volume is filled only after a complete pass; an incomplete one leaves it
    // untouched and still asks for a redraw. The view is captured by reference, so it must outlive
    // the job.
    view.RunPass("Density volume", std::move(pass), [density, &view](const PassJob& job) {
        if (job.pass->complete())
            density->fill(currentVolume());
        view.RequestRedraw();
    });
}

}  // namespace

std::vector<Command> volumeCommands()
{
    const Menu a = Menu::Analysis;
    return {
        {32845, a, "Enable &Volumetric Rendering",
         [](SceneView& v) {
             // Action and check both ask currentVolume() afresh, so they follow whichever volume
             // is current at that moment.
             currentVolume().enabled = !currentVolume().enabled;
             v.RequestRedraw();
         },
         [](const SceneView&) { return currentVolume().enabled; }},
        {32909, a, "&Load Volume File", loadVolume},
        {32910, a, "Create Density Volume", densityVolume},
        {32848, a, "Volumetric Rendering Options",
         [](SceneView& v) { v.platform.showDialog(DialogId::VolumeOptions, true); }},
    };
}
