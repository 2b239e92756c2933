#pragma once

#include <string>
#include <vector>

class GLFont;
class GLWindow;
class ParticleSystem;
class TextLines;

// What the overlay shows of the view, filled in by the view each picture.
struct OverlayState {
    bool showOverlay = true;
    bool showFrameInfo = true;
    bool showFps = false;
    int frame = 0;
    std::string fpsText;
    std::string status;
    int spinRate = 0;
    // Particles whose values are labelled; unmarked ones are pruned.
    std::vector<int>* markedParticles = nullptr;
    // A region being dragged out, in window pixels (y down).
    bool regionDrag = false;
    int regionStartX = 0, regionStartY = 0, regionEndX = 0, regionEndY = 0;
};

// The 2-D layer over a finished picture: frame and time, drawing rate,
// status message, spin arrows, labels of marked particles and the region
// rectangle. Saved pictures are taken before it is drawn.
void drawOverlay(GLWindow& window, const GLFont& font, TextLines& labels, ParticleSystem& system, OverlayState& state);
