/*
 * Rescales the vector lengths and the path length in renderSettings while the user drags. Each
 * slider works relative to a base: init() takes the bases from the current settings, onControl()
 * computes settings from base and position, and onSliderReleased() makes the result the new base
 * and recentres the slider. init() also pauses playback, and onClosed() resumes it only if it was
 * running before.
 */
#include "dialogs/VectorScaler.h"

#include "render/RenderSettings.h"
#include "viewer/SceneView.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

using V = VectorScaler;

constexpr int kVectorSliders[3] = {V::kTrans, V::kRot, V::kField};
constexpr int kVectorTexts[3] = {V::kTransText, V::kRotText, V::kFieldText};

// Captions of one width, so that the sliders line up.
std::vector<DialogControl> scalerControls()
{
    using K = ControlKind;
    std::vector<DialogControl> controls;
    const char* labels[] = {"Trans. Vectors", "Rot. Vectors", "Field Vectors", "Path Length"};
    const int sliders[] = {V::kTrans, V::kRot, V::kField, V::kPath};
    const int texts[] = {V::kTransText, V::kRotText, V::kFieldText, V::kPathText};
    for (int i = 0; i < 4; ++i) {
        const bool path = sliders[i] == V::kPath;
        controls.push_back({.kind = K::Label, .label = labels[i], .width = 56});
        controls.push_back({.id = sliders[i],
                            .kind = K::Slider,
                            .sameRow = true,
                            .atOnce = true,
                            .width = 120,
                            .minimum = 1,
                            .maximum = path ? 100 : 500});
        controls.push_back({.id = texts[i], .kind = K::ReadOnly, .sameRow = true, .width = 36});
    }
    return controls;
}

float* vectorLength(int i)
{
    VectorSettings& v = renderSettings.vectors;
    float* lengths[3] = {&v.transVelocityLength, &v.rotVelocityLength, &v.fieldVelocityLength};
    return lengths[i];
}

}  // namespace

VectorScaler::VectorScaler(SceneView& view) : DialogModel(scalerControls()), view_(view) {}

void VectorScaler::init()
{
    for (int i = 0; i < 3; ++i) {
        bases_[i] = *vectorLength(i);
        setPosition(kVectorSliders[i], kVectorCentre);
    }
    pathBase_ = renderSettings.pathLength;
    setPosition(kPath, kPathCentre);
    showValues();
    // Read before the pause is set; the other way round, playback would never resume on closing.
    resumePlayback_ = !view_.playback.paused;
    view_.playback.paused = true;
}

void VectorScaler::showValues()
{
    for (int i = 0; i < 3; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3g", *vectorLength(i));
        setText(kVectorTexts[i], text);
    }
    setWhole(kPathText, renderSettings.pathLength);
}

// Every slider's value from its base and position, not only the moved one's.
void VectorScaler::onControl(int)
{
    for (int i = 0; i < 3; ++i) {
        // The centre gives a factor of 1. Position 500 gives 250 / 250 * 0.75 + 1 = 1.75, and
        // position 1 gives -249 / 250 * 0.75 + 1, about 0.25.
        const float factor = (position(kVectorSliders[i]) - kVectorCentre) / float(kVectorCentre) * 0.75f + 1.0f;
        *vectorLength(i) = factor * bases_[i];
    }
    // Added as long long, since a base near INT_MAX would overflow an int. A base of 10 at
    // position 1 gives 10 + 1 - 50 = -39, which is clamped to 0.
    const long long path = static_cast<long long>(pathBase_) + position(kPath) - kPathCentre;
    renderSettings.pathLength = static_cast<int>(std::clamp<long long>(path, 0, INT_MAX));
    showValues();
    frameCacheValid = false;
    view_.RequestRedraw();
    view_.platform.redrawView();
}

// Base and position change together, so the length itself stays put. Two full drags to the right
// give 1.75 * 1.75, about 3.06 times the first length.
void VectorScaler::onSliderReleased(int id)
{
    for (int i = 0; i < 3; ++i) {
        if (id == kVectorSliders[i]) {
            bases_[i] = *vectorLength(i);
            setPosition(id, kVectorCentre);
        }
    }
    if (id == kPath) {
        pathBase_ = renderSettings.pathLength;
        setPosition(kPath, kPathCentre);
    }
}

void VectorScaler::onClosed()
{
    if (resumePlayback_)
        view_.playback.paused = false;
    view_.RequestRedraw();
}
