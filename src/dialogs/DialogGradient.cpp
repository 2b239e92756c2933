/*
 * Edits a gradient through its strip as a small state machine: the check boxes arm an add or a
 * remove, the next press on the strip carries it out, and a press on a stop with neither armed
 * starts a drag. positions_ and ids_ are parallel copies of the gradient's stops, one for the hit
 * test and one to name a stop to the gradient. followGradient refills them when the gradient's
 * revision has moved on, and runs before init, onControl and mouseDown do their work. Mouse edits
 * end in regenerate, which rebuilds the colour table and asks for a redraw.
 */
#include "dialogs/DialogGradient.h"

#include "analysis/Gradient.h"
#include "data/SafeFile.h"
#include "dialogs/NumberPrompt.h"
#include "platform/ProgramFolder.h"
#include "viewer/SceneView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using D = DialogGradient;

// Reach in strip pixels to either side of a stop.
constexpr int kHitDistance = 8;
constexpr double kMostColours = 16777216;

const std::vector<FileFilter> kGradientFilters = {{"Gradient Files", "*.rgb;*.RGB"}, {"All Files", "*"}};

std::vector<DialogControl> gradientControls()
{
    using K = ControlKind;
    return {
        {.id = D::kLoad, .kind = K::Button, .label = "Load..."},
        {.id = D::kSave, .kind = K::Button, .label = "Save...", .sameRow = true},
        {.kind = K::Label, .label = "Current Color:"},
        {.id = D::kSwatch, .kind = K::Custom, .sameRow = true, .width = 15, .height = 13},
        {.id = D::kPickColor, .kind = K::Button, .label = "Pick New Color", .sameRow = true},
        {.id = D::kCount, .kind = K::Edit, .label = "Number of Generated Colors:", .atOnce = true, .width = 40},
        // Check boxes: an armed Add or Remove shows as checked.
        {.id = D::kAdd, .kind = K::Check, .label = "Add Color", .atOnce = true},
        {.id = D::kRemove, .kind = K::Check, .label = "Remove Color", .sameRow = true, .atOnce = true},
        {.id = D::kStrip, .kind = K::Custom, .width = 200, .height = 40},
        {.id = D::kPositionReadout, .kind = K::ReadOnly, .width = 97},
        {.id = D::kColourReadout, .kind = K::ReadOnly, .sameRow = true, .width = 97},
    };
}

// Truncates and does not clamp: 0.5 gives 127, and 255 needs a full 1.0.
int byte(double component)
{
    return static_cast<int>(component * 255);
}

}  // namespace

DialogGradient::DialogGradient(SceneView& view, Gradient& gradient)
    : DialogModel(gradientControls()), view_(view), gradient_(gradient)
{
    // An existing table keeps its size: count_ takes it over, so that init shows it and later
    // edits regenerate with as many colours.
    if (gradient_.colourCount() > 0)
        count_ = gradient_.colourCount();
    else
        gradient_.generate(count_);
    refillStops();
}

std::string DialogGradient::gradientsFolder()
{
    return resourcePath("gradients").string();
}

// Stops replaced elsewhere (a preset from the menu, another load) are read
// again before anything works on them.
bool DialogGradient::followGradient()
{
    if (seen_ == gradient_.revision())
        return false;
    refillStops();
    // dragged_ is an index into the arrays just refilled and may now mean another stop, so a drag
    // ends. An armed add or remove holds no index and stays armed.
    if (mode_ == EditMode::Dragging)
        mode_ = EditMode::Idle;
    return true;
}

void DialogGradient::init()
{
    followGradient();
    setText(kCount, std::to_string(count_));
    setChecked(kAdd, mode_ == EditMode::AddPending);
    setChecked(kRemove, mode_ == EditMode::RemovePending);
}

void DialogGradient::refillStops()
{
    // The revision is noted with the copy it belongs to; followGradient compares against it.
    seen_ = gradient_.revision();
    positions_.clear();
    ids_.clear();
    for (const GradientStop& s : gradient_.stops()) {
        positions_.push_back(s.position);
        ids_.push_back(s.id);
    }
}

// The particles are drawn anew with the new table.
void DialogGradient::regenerate()
{
    gradient_.generate(count_);
    frameCacheValid = false;
    view_.RequestRedraw();
}

void DialogGradient::onControl(int id)
{
    followGradient();
    switch (id) {
    case kLoad: load(); break;
    case kSave: save(); break;
    case kPickColor: {
        float rgb[3] = {colour_.x, colour_.y, colour_.z};
        // The picker works on a copy, so a cancelled choice leaves colour_ alone. The new colour
        // is for the next stop added; existing stops keep theirs.
        if (view_.platform.chooseColour(rgb))
            colour_ = {rgb[0], rgb[1], rgb[2]};
        break;
    }
    case kCount: takeCount(); break;
    case kAdd: mode_ = checked(kAdd) ? EditMode::AddPending : EditMode::Idle; break;
    case kRemove: mode_ = checked(kRemove) ? EditMode::RemovePending : EditMode::Idle; break;
    default: break;
    }
    // mode_ holds one state, so arming Add while Remove is armed has to uncheck Remove, and the
    // other way round.
    setChecked(kAdd, mode_ == EditMode::AddPending);
    setChecked(kRemove, mode_ == EditMode::RemovePending);
}

// Taken on every keystroke while it is a usable count; other text waits.
void DialogGradient::takeCount()
{
    double typed = parseNumberPrompt(text(kCount));
    // Written as a negation so that a NaN, which fails every comparison, is turned away too.
    if (!(typed > 0 && typed <= kMostColours))
        return;
    count_ = static_cast<int>(typed);
    regenerate();
}

void DialogGradient::setStripSize(int width, int height)
{
    // Never below 1, since mouseDown and mouseMove divide by the width.
    stripWidth_ = std::max(width, 1);
    stripHeight_ = std::max(height, 1);
}

// The first stop in the arrays' order within reach, not the nearest.
int DialogGradient::hitStop(int x) const
{
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        // On a strip 200 pixels wide a stop at 0.25 stands at pixel 50, so x from 42 to 58 reaches
        // it.
        double at = std::trunc(stripWidth_ * positions_[i]);
        if (std::fabs(at - x) <= kHitDistance)
            return static_cast<int>(i);
    }
    return -1;
}

bool DialogGradient::mouseDown(int x, int y)
{
    followGradient();
    // Both edges count as inside: x equal to the width gives position 1.0.
    if (x < 0 || x > stripWidth_ || y < 0 || y > stripHeight_)
        return false;
    if (mode_ == EditMode::AddPending) {
        double t = std::clamp(x / double(stripWidth_), 0.0, 1.0);
        // Position and id go on the end of both arrays together, which keeps one index good for
        // both. Returning false below tells the window that no drag began.
        positions_.push_back(t);
        ids_.push_back(gradient_.addStop(t, colour_.x, colour_.y, colour_.z));
        mode_ = EditMode::Idle;
        setChecked(kAdd, false);
        regenerate();
        return false;
    }
    int hit = hitStop(x);
    // A miss leaves the mode alone, so an armed remove waits for the next press.
    if (hit < 0)
        return false;
    const auto index = static_cast<std::size_t>(hit);
    if (mode_ == EditMode::RemovePending) {
        // The id is still needed to name the stop to the gradient, so the arrays are trimmed
        // afterwards, both at the same index.
        gradient_.removeStop(ids_[index]);
        positions_.erase(positions_.begin() + hit);
        ids_.erase(ids_.begin() + hit);
        mode_ = EditMode::Idle;
        setChecked(kRemove, false);
        regenerate();
        return false;
    }
    mode_ = EditMode::Dragging;
    dragged_ = index;
    return true;
}

// A stop dragged past the right end stays at its last place inside, one
// dragged left of the strip where it was.
void DialogGradient::mouseMove(int x, int)
{
    double t = x / double(stripWidth_);
    Vec3 colour = gradient_.lookup(t);
    if (mode_ == EditMode::Dragging) {
        if (t < 0)
            return;
        const GradientStop* stop = nullptr;
        // Found by id, not by index, since the gradient's own order need not match the arrays'.
        // When the stop is gone, the move does nothing.
        for (const GradientStop& s : gradient_.stops())
            if (s.id == ids_[dragged_])
                stop = &s;
        if (!stop)
            return;
        // While dragging, the readout shows the stop's own colour in place of the one looked up
        // under the pointer.
        colour = {float(stop->red), float(stop->green), float(stop->blue)};
        if (t <= 1) {
            // A move is a removal and an addition with the same colour. The addition returns an id
            // that must replace the old one, or the next move would not find the stop. Overwriting
            // the entry in place keeps dragged_ valid.
            GradientStop moved = gradient_.removeStop(ids_[dragged_]);
            ids_[dragged_] = gradient_.addStop(t, float(moved.red), float(moved.green), float(moved.blue));
            positions_[dragged_] = t;
            regenerate();
        }
    }
    if (t >= 0 && t <= 1)
        showReadouts(t, colour);
}

void DialogGradient::mouseUp()
{
    // Only a drag ends on release; an armed add or remove outlasts it, and the position readout is
    // then left standing.
    if (mode_ == EditMode::Dragging)
        mode_ = EditMode::Idle;
    if (mode_ == EditMode::Idle)
        setText(kPositionReadout, "");
}

void DialogGradient::showReadouts(double t, const Vec3& colour)
{
    char text[64];
    // The # flag keeps trailing zeros, so 0.5 reads "0.5000".
    std::snprintf(text, sizeof text, "Index: %#4.4g", t);
    setText(kPositionReadout, text);
    std::snprintf(text, sizeof text, "Color: R %3.3d G %3.3d B %3.3d", byte(colour.x), byte(colour.y), byte(colour.z));
    setText(kColourReadout, text);
}

// A file that cannot be read leaves the gradient as it was; one that is
// read replaces it, whatever it holds.
void DialogGradient::load()
{
    std::string path;
    if (!view_.platform.askOpenFile("Load Gradient from File", kGradientFilters, gradientsFolder(), path))
        return;
    std::string text, why;
    const bool read = readRegularFile(path, std::uint64_t(1) << 20, text, why);
    std::istringstream in(std::move(text));
    std::string line;
    if (!read) {
        view_.platform.messageBox("Gradient Creator", "The gradient file " + path + " cannot be opened.");
        return;
    }
    // Only the first line is used; an empty file hands fromText an empty string.
    std::getline(in, line);
    gradient_.fromText(line);
    // Regenerates with the count in the edit field. If that text is unusable nothing is generated
    // here, and the last step builds a table with count_ should the gradient have none.
    takeCount();
    refillStops();
    if (gradient_.colourCount() == 0)
        regenerate();
}

// The extension is added when the name has none.
void DialogGradient::save()
{
    std::string path;
    if (!view_.platform.askSaveFile("Save Gradient to File", kGradientFilters, gradientsFolder(), path))
        return;
    // "warm" becomes "warm.rgb", while "warm.txt" keeps its name.
    if (!std::filesystem::path(path).has_extension())
        path += ".rgb";
    std::string why;
    if (!writeWholeFile(path, gradient_.toText(), why))
        view_.platform.messageBox("Gradient Creator", "The gradient could not be saved to " + path + ".");
}
