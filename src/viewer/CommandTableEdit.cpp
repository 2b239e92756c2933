/*
 * Supplies the Edit menu's commands and the handlers too long to write inside the table. A handler
 * gets the SceneView and acts through its parts: camera, particle system, marks, platform dialogs
 * and view controller. Commands that need a particle picked only set an interaction mode and show
 * a prompt; the choice itself comes later, from the user's pick.
 */
#include "viewer/CommandTable.h"
#include "viewer/SceneView.h"
#include "viewer/ViewController.h"

#include <cmath>

#include <mutex>
#include <sstream>

namespace {

// The axis is 0, 1 or 2 for x, y or z, as the table's entries pass it. The target returns to the
// origin before the move starts, whatever the camera aimed at before.
void viewAlong(SceneView& view, int axis)
{
    view.camera.target = Vec3d{0, 0, 0};
    view.camera.StartViewAlongAxis(axis, static_cast<int>(view.playback.fps));
}

const char* clipboardMessage(ClipboardFailure failure)
{
    // With no default case, a compiler can warn when a new failure has no message. The value none
    // leaves the switch and gives null, which copyFrame takes as success.
    switch (failure) {
    case ClipboardFailure::cannotOpen: return "Cannot open the Clipboard";
    case ClipboardFailure::cannotEmpty: return "Cannot empty the Clipboard";
    case ClipboardFailure::cannotSet: return "Unable to set Clipboard data";
    case ClipboardFailure::none: break;
    }
    return nullptr;
}

// A comment line, which our reader skips, naming the file's particle ids
// of the lines that follow (those present in the frame, in order).
void writeIdLine(const ParticleSystem& system, int frame, std::ostream& out)
{
    // The frame is checked here because present() is asked about it for every particle below.
    if (!system.idsGiven() || frame < 0 || frame >= system.frameCount())
        return;
    out << "# ids:";
    for (int i = 0; i < system.particleCount(); ++i)
        if (system.present(i, frame))
            out << ' ' << system.particleId(i);
    out << '\n';
}

// The current frame as the lines of a data file, for pasting elsewhere.
void copyFrame(SceneView& view)
{
    if (view.particleSystem.frameCount() <= 0)
        return;
    std::ostringstream text;
    {
        // The id line and the frame's rows are written under one lock, so both describe the same
        // state of the data. The lock ends with this block: the clipboard and the message box,
        // which may wait for the user, run without it.
        std::lock_guard lock(view.dataLock);
        writeIdLine(view.particleSystem, view.playback.currentFrame, text);
        view.particleSystem.writeFrameText(view.playback.currentFrame, text);
    }
    if (const char* message = clipboardMessage(view.platform.setClipboardText(text.str())))
        view.platform.messageBox("Granulux", message);
}

void markForTracking(SceneView& view)
{
    view.viewController->SetInteractionMode(ModePickMark);
    view.ShowMessage("Pick particle for marking.", StatusLine::kPickPromptTime);
}

void markToHide(SceneView& view)
{
    view.viewController->SetInteractionMode(ModePickHide);
    view.ShowMessage("Pick particle to hide.");
}

// The id the file gives (a dump's atom id; in our format the row number).
// A cancelled prompt, or an id no particle has, marks nothing; an accepted
// one always marks (no toggle).
void markById(SceneView& view)
{
    double value = 0;
    if (!view.platform.askNumber("Particle ID", value))
        return;
    double id = std::trunc(value);
    // Written as a negated comparison so that NaN is turned away too. The bound lies just under
    // 2^63, about 9.223e18, so the cast below cannot overflow; a typed 12.7 has become 12 by now.
    if (!(std::abs(id) < 9.2e18))
        return;
    int i = view.particleSystem.particleOfId(static_cast<std::int64_t>(id));
    if (i < 0)
        return;
    // The mark state and the list both take the particle's index, not the id typed in.
    view.particleSystem.setMarkState(i, kMarked);
    view.marks.markedParticles.push_back(i);
}

void followParticle(SceneView& view)
{
    // A followIndex of -1 means that no particle is followed. Starting only asks for a pick, so
    // the menu's check mark does not appear yet; calling again while following releases the camera
    // at once.
    if (view.marks.followIndex == -1) {
        // Marking uses the same ModePickMark, so this flag is what sets a pick for following
        // apart.
        view.marks.pickForFollow = true;
        view.viewController->SetInteractionMode(ModePickMark);
        view.ShowMessage("Pick particle for follow mode.", StatusLine::kPickPromptTime);
    } else {
        view.marks.followIndex = -1;
        view.ShowMessage("Camera released follow mode.", StatusLine::kPickPromptTime);
    }
}

}  // namespace

std::vector<Command> editCommands()
{
    const Menu m = Menu::Edit;
    // The key after a tab in a label is only shown; the last field is what names accelerators.
    // Copy therefore passes an empty check rule to reach that field.
    return {
        {32840, m, "Copy Frame to Clipboard\tCtrl+C", copyFrame, {}, "Ctrl+C Ctrl+Insert"},
        {137, m, "&Mark Particle for Tracking\tp", markForTracking},
        {32812, m, "Mark Particle to &Hide\th", markToHide},
        {32844, m, "Mark Particle by &ID\ti", markById},
        {32793, m, "&Follow Particle\tf", followParticle, [](const SceneView& v) { return v.marks.followIndex != -1; }},
        {32883, m, "&Visibility Selector", [](SceneView& v) { v.platform.showDialog(DialogId::Visibility, true); }},
        {144, m, "&Unmark All Marked Particles", [](SceneView& v) { v.particleSystem.clearMarks(); }},
        {153, m, "View along &X-Axis\tF2", [](SceneView& v) { viewAlong(v, 0); }},
        {32783, m, "View along &Y-Axis\tF3", [](SceneView& v) { viewAlong(v, 1); }},
        {155, m, "View along &Z-Axis\tF4", [](SceneView& v) { viewAlong(v, 2); }},
        {32788, m, "Toggle &Projection", [](SceneView& v) { v.camera.ToggleProjection(); }},
        {32920, m, "M&emory Options", [](SceneView& v) { v.platform.showDialog(DialogId::MemoryOptions, true); }},
        {32805, m, "Position Camera/Lights", [](SceneView& v) { v.platform.showDialog(DialogId::Positioner, true); }},
        {138, m, "&Bounding Options", [](SceneView& v) { v.platform.showDialog(DialogId::Bounds, true); }},
        {156, m, "&Image Saving Options", [](SceneView& v) { v.platform.showDialog(DialogId::ImageOptions, true); }},
        {32912, m, "&Color Options", [](SceneView& v) { v.platform.showDialog(DialogId::InterfaceColors, true); }},
        {32852, m, "&Auto-Set Scene Options\ta", [](SceneView& v) { v.AutoSetSceneOptions(); }},
        {140, m, "Scene &Options", [](SceneView& v) { v.platform.showDialog(DialogId::SceneOptions, true); }},
    };
}
