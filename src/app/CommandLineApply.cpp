/*
 * Carries a parsed command line out on the view, in two stages that share the view, its particle
 * system and the global render settings. The immediate options go straight into that state,
 * whether or not parsing completed. The final actions then run in list order, and some of them
 * start work such as loading a run. Walls are opened by a function of their own, which can report
 * failures to a stream.
 */
#include "app/CommandLineApply.h"

#include "data/KeptIndex.h"
#include "data/MemoryBudget.h"
#include "render/RenderSettings.h"
#include "viewer/CommandLineHelp.h"
#include "viewer/SceneView.h"
#include "viewer/ViewController.h"

#include <iostream>
#include <type_traits>

namespace {

constexpr int kMapVelocity = 32803;
constexpr int kMapRotationalVelocity = 32804;

// Flips the current value, so the result depends on what was set before; a caller that needs a
// known outcome must set the option first.
void toggleOption(SceneView& view, int option)
{
    view.particleSystem.setOption(option, !view.particleSystem.getOption(option));
}

// The cone's state is split: the angle goes to the particle system, the rest to the global
// settings, narrowed to float. Drawing is switched on last, once all values are in place.
void placeCone(SceneView& view, const SprayConeRequest& cone)
{
    renderSettings.conePosition = toFloats(cone.position);
    renderSettings.coneTarget = toFloats(cone.target);
    renderSettings.coneDrumRadius = static_cast<float>(cone.drumRadius);
    view.particleSystem.coneAngle = cone.angle;
    view.viewController->SetDrawCameraCone(true);
}

void applyVectors(SceneView& view, const VectorToggles& vectors)
{
    // Clearing must come before the toggles. If translational vectors are already on, a toggle
    // alone turns them off; cleared to 0 first, the same toggle leaves them on.
    if (vectors.noneFirst) {
        view.particleSystem.setOption(kDrawTransVectors, 0);
        view.particleSystem.setOption(kDrawRotVectors, 0);
        renderSettings.drawNormals = false;
    }
    if (vectors.translational)
        toggleOption(view, kDrawTransVectors);
    if (vectors.rotational)
        toggleOption(view, kDrawRotVectors);
    if (vectors.normals)
        renderSettings.drawNormals = !renderSettings.drawNormals;
}

// A descriptor needs the particles: with a run to load as well, it waits
// until the run is read.
void applyDescriptor(SceneView& view, const CommandLineRequest& request, const std::string& file)
{
    // finalActions lists the descriptor ahead of OpenData, so the name is already stored when
    // StartLoad is called.
    if (request.inputFile)
        view.jobs.descriptorAfterLoad = file;
    else
        view.StartDescriptor(file);
}

}  // namespace

// A file that fails does not stop the ones after it. With failures null, a failed file is passed
// over without a report here.
void openRequestedWalls(SceneView& view, const CommandLineRequest& request, std::ostream* failures)
{
    for (const std::string& file : request.meshFiles)
        if (!view.OpenWalls(file) && failures)
            *failures << "granulux: " << view.status.text << "\n";
}

void applyImmediateOptions(SceneView& view, const CommandLineRequest& request)
{
    // Only switches the dump off; a request with writeAscii true leaves the view's setting alone.
    if (!request.writeAscii)
        view.imageSaver.setAsciiDump(false);
    if (request.memoryBudget)
        MemoryBudget::setBytes(*request.memoryBudget);
    if (request.keepIndex)
        KeptIndex::setWanted(true);
    if (request.upAxis) {
        view.upAxisForRun = *request.upAxis;
        view.camera.SetUpAxis(*request.upAxis);
    }
    if (request.camera)
        view.camera.SetFree(request.camera->eye, request.camera->target);
    if (request.cone)
        placeCone(view, *request.cone);
    if (request.color == ColorRequest::Velocity)
        view.OnCommand(kMapVelocity);
    if (request.color == ColorRequest::RotationalVelocity)
        view.OnCommand(kMapRotationalVelocity);
    applyVectors(view, request.vectors);
    if (request.lightsOff)
        view.particleSystem.setOption(kUseLighting, 0);
    if (request.shader)
        chooseSphereShader(view.particleSystem, *request.shader);
    if (request.points)
        view.particleSystem.setOption(kUsePoints, 1);
    if (request.noTextures)
        view.particleSystem.setOption(kUseTextures, 0);
    if (request.quality)
        geometryQuality = *request.quality;
    // Combined with "or", so the request can turn these on but not off: one already on stays on
    // without its option.
    renderSettings.drawLegend = renderSettings.drawLegend || request.legend;
    renderSettings.drawTimeLabel = renderSettings.drawTimeLabel || request.timeLabel;
    if (request.showHelp)
        view.platform.messageBox("Command Line Parameters", commandLineHelp());
    if (!request.error.empty()) {
        // Also in the picture, for a start from a desktop launcher.
        std::cerr << "granulux: " << request.error << "\n";
        view.ShowMessage(request.error);
    }
    // The settings above are partly written directly into globals, so the cached frame is marked
    // stale here once for all of them.
    frameCacheValid = false;
    view.SyncMenuChecks();
}

// RunBatch has no branch below, so it is passed over silently, as a newly added action type would
// be until it gets one. After a stopped parse the list is empty and only the menu checks are
// synced.
void applyFinalActions(SceneView& view, const CommandLineRequest& request)
{
    for (const CommandLineAction& action : request.actions) {
        std::visit(
            [&view, &request](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, ApplyDescriptor>) {
                    applyDescriptor(view, request, a.file);
                } else if constexpr (std::is_same_v<A, LoadTexture>) {
                    if (view.LoadTextureMap(a.file))
                        view.particleSystem.setOption(kUseTextures, 1);
                } else if constexpr (std::is_same_v<A, SetImageBaseName>) {
                    view.imageSaver.setBaseName(a.name);
                    view.imageSaver.setAsciiDump(a.writeAscii);
                } else if constexpr (std::is_same_v<A, OpenData>) {
                    // StartLoad is not given the timestep size, so it has to be stored before the
                    // call.
                    view.jobs.dumpTimestepSize = a.timestepSize;
                    view.StartLoad(a.file, false);
                } else if constexpr (std::is_same_v<A, SizeWindow>) {
                    view.platform.resizeView(a.width, a.height);
                }
            },
            action);
    }
    view.SyncMenuChecks();
}
