#pragma once

#include "data/Vec3.h"
#include "dialogs/DialogModel.h"

#include <cstdint>
#include <vector>

class Gradient;
class SceneView;

// "Gradient Creator": edits the live gradient. The strip shows it with a
// marker per stop; a stop is dragged, added at a click after Add Color or
// removed at a click after Remove Color, and the particles recolour at
// once. Every change is made on the gradient itself, so closing undoes
// nothing. The window side draws the strip and the swatch and hands the
// strip's mouse here in the strip's own pixels.
class DialogGradient : public DialogModel {
public:
    static constexpr int kLoad = 1133, kSave = 1134, kSwatch = 1071, kPickColor = 1072, kCount = 1079;
    static constexpr int kAdd = 1073, kRemove = 1074, kStrip = 1078, kPositionReadout = 1080, kColourReadout = 1081;
    enum class EditMode { Idle, AddPending, RemovePending, Dragging };

    // The gradient gets a table of 1024 colours unless it has one.
    DialogGradient(SceneView& view, Gradient& gradient);

    std::string title() const override { return "Gradient Creator"; }
    // Open beside the view, which keeps drawing what the edits do.
    bool modeless() const override { return true; }
    void init() override;
    void onControl(int id) override;
    // Stops replaced elsewhere while it is open: the strip shows them.
    bool follow() override { return followGradient(); }

    // The strip's size in pixels; its mouse positions are within it.
    void setStripSize(int width, int height);
    // True when a drag starts (the window then captures the mouse).
    bool mouseDown(int x, int y);
    void mouseMove(int x, int y);
    void mouseUp();

    EditMode editMode() const { return mode_; }
    const Vec3& currentColour() const { return colour_; }
    int colourCount() const { return count_; }
    // The stops as the hit test tries them, by position and id.
    const std::vector<double>& stopPositions() const { return positions_; }
    const std::vector<int>& stopIds() const { return ids_; }
    // What the gradient files are opened from and saved to.
    static std::string gradientsFolder();

private:
    void takeCount();
    void refillStops();
    bool followGradient();
    void regenerate();
    void load();
    void save();
    int hitStop(int x) const;
    void showReadouts(double t, const Vec3& colour);

    SceneView& view_;
    Gradient& gradient_;
    Vec3 colour_{0, 0, 0};
    int count_ = 1024;
    std::uint64_t seen_ = 0;  // the gradient's revision the stops were read at
    EditMode mode_ = EditMode::Idle;
    std::size_t dragged_ = 0;
    std::vector<double> positions_;
    std::vector<int> ids_;
    int stripWidth_ = 1;
    int stripHeight_ = 1;
};
