#include "viewer/SceneView.h"

#include "data/DataMaxima.h"
#include "render/RenderSettings.h"
#include "viewer/RunBox.h"

#include <algorithm>
#include <cmath>

namespace {

// The share of the picture's width or height that a framed run spans.
constexpr double kFramedShare = 0.85;

}  // namespace

void SceneView::chooseUpAxis(bool dumpRun)
{
    // LAMMPS and LIGGGHTS put gravity along -z; our own runs along -y.
    int axis = upAxisForRun >= 0 ? upAxisForRun : chosenUpAxis;
    camera.SetUpAxis(axis >= 0 ? axis : dumpRun ? 2 : 1);
}

std::optional<RunBox> SceneView::runBox()
{
    std::optional<RunBox> box;
    {
        std::lock_guard<DataLock> hold(dataLock);
        box = firstRunBox(particleSystem);
    }
    if (box)
        addWalls(*box);
    return box;
}

// The walls drawn with the box's frame are framed with it.
void SceneView::addWalls(RunBox& box)
{
    Vec3 low, high;
    std::string error;
    const bool any = walls.box(particleSystem.frameStep(box.frame), low, high, error);
    sayWallFailure(error);
    if (!any)
        return;
    const Vec3d lows{low.x, low.y, low.z}, highs{high.x, high.y, high.z};
    for (int k = 0; k < 3; ++k) {
        box.low[k] = std::min(box.low[k], lows[k] + box.margin);
        box.high[k] = std::max(box.high[k], highs[k] - box.margin);
    }
}

// The static object a descriptor thread sets is read under the data lock;
// the walls of the run's first frame are within reach too.
double SceneView::reachOfRun()
{
    double reach = 0;
    {
        std::lock_guard<DataLock> hold(dataLock);
        reach = runReach(particleSystem, runMargin);
    }
    Vec3 low, high;
    std::string error;
    const bool any = walls.box(particleSystem.frameStep(0), low, high, error);
    sayWallFailure(error);
    if (any) {
        // The box's corner farthest from the origin.
        const Vec3 far{std::max(std::abs(low.x), std::abs(high.x)), std::max(std::abs(low.y), std::abs(high.y)),
                       std::max(std::abs(low.z), std::abs(high.z))};
        reach = std::max(reach, length(far));
    }
    return reach;
}

void SceneView::frameBox(const RunBox& box)
{
    runMargin = box.margin;
    camera.dataReach = reachOfRun();
    camera.FrameBox(box.low, box.high, box.margin, kFramedShare);
}

void SceneView::takeRunMaxima(const std::optional<RunBox>& box)
{
    particleSystem.autoSetVectors(renderSettings.vectors, box ? box->extent() : dataMaxPosition.load());
}

void SceneView::AutoSetSceneOptions()
{
    maximaFixed = false;
    const std::optional<RunBox> box = runBox();
    takeRunMaxima(box);
    if (box)
        frameBox(*box);
}

// The camera comes from whatever run was viewed last. When it would show
// the new run's first frame smaller than a tenth of the picture, not at all,
// or from inside it, the run is framed as key A frames it; a camera that
// shows the run, or one placed explicitly (free mode), stays. A run whose
// first frames are empty (particles inserted later) opens on the first
// frame that has particles.
void SceneView::frameFreshRun()
{
    if (!jobs.framingDue || !jobs.firstFrameStored.load(std::memory_order_acquire))
        return;
    const std::optional<RunBox> box = runBox();
    if (!box)
        return;
    jobs.framingDue = false;
    if (playback.currentFrame < box->frame)
        playback.currentFrame = box->frame;
    if (!maximaFixed)
        takeRunMaxima(box);
    runMargin = box->margin;
    Vec3d low = box->low, high = box->high;
    for (int k = 0; k < 3; ++k) {
        low[k] -= box->margin;
        high[k] += box->margin;
    }
    const Vec3d eye = camera.EyeNow();
    bool eyeInside = true;
    for (int k = 0; k < 3; ++k)
        eyeInside = eyeInside && eye[k] >= low[k] && eye[k] <= high[k];
    camera.dataReach = reachOfRun();
    if (!camera.orbit || (!eyeInside && camera.ShownShare(low, high) >= 0.1))
        return;
    frameBox(*box);
    jobs.framedByLoad = true;
    ShowMessage(kFramedRun);
    RequestRedraw();
}
