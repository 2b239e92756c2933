#include "viewer/CommandTable.h"
#include "viewer/SceneView.h"

#include <mutex>
#include <sstream>

namespace {

void viewAlong(SceneView& view, int axis)
{
    view.camera.target = Vec3d{0, 0, 0};
    view.camera.StartViewAlongAxis(axis, static_cast<int>(view.playback.fps));
}

const char* clipboardMessage(ClipboardFailure failure)
{
    switch (failure) {
    case ClipboardFailure::cannotOpen: return "Cannot open the Clipboard";
    case ClipboardFailure::cannotEmpty: return "Cannot empty the Clipboard";
    case ClipboardFailure::cannotSet: return "Unable to set Clipboard data";
    case ClipboardFailure::none: break;
    }
    return nullptr;
}

// The current frame as the lines of a data file, for pasting elsewhere.
void copyFrame(SceneView& view)
{
    if (view.particleSystem.frameCount() <= 0)
        return;
    std::ostringstream text;
    {
        std::lock_guard lock(view.dataLock);
        view.particleSystem.writeFrameText(view.playback.currentFrame, text);
    }
    if (const char* message = clipboardMessage(view.platform.setClipboardText(text.str())))
        view.platform.messageBox("Granulux", message);
}

}  // namespace

std::vector<Command> editCommands()
{
    const Menu m = Menu::Edit;
    return {
        {32840, m, "Copy Frame to Clipboard\tCtrl+C", copyFrame, {}, "Ctrl+C Ctrl+Insert"},
        {137, m, "&Mark Particle for Tracking\tp"},
        {32812, m, "Mark Particle to &Hide\th"},
        {32844, m, "Mark Particle by &ID\ti"},
        {32793, m, "&Follow Particle\tf", {}, [](const SceneView& v) { return v.marks.followIndex != -1; }},
        {32883, m, "&Visibility Selector"},
        {144, m, "&Unmark All Marked Particles", [](SceneView& v) { v.particleSystem.clearMarks(); }},
        {153, m, "View along &X-Axis\tF2", [](SceneView& v) { viewAlong(v, 0); }},
        {32783, m, "View along &Y-Axis\tF3", [](SceneView& v) { viewAlong(v, 1); }},
        {155, m, "View along &Z-Axis\tF4", [](SceneView& v) { viewAlong(v, 2); }},
        {32788, m, "Toggle &Projection", [](SceneView& v) { v.camera.ToggleProjection(); }},
        {32805, m, "Position Camera/Lights"},
        {138, m, "&Bounding Options"},
        {156, m, "&Image Saving Options"},
        {32912, m, "&Color Options"},
        {32852, m, "&Auto-Set Scene Options\ta", [](SceneView& v) { v.AutoSetSceneOptions(); }},
        {140, m, "Scene &Options"},
    };
}
