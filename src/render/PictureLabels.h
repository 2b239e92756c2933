#pragma once

#include "render/GLFont.h"

#include <string>

class ParticleSystem;

// What a picture's legend and time label say, gathered by the view.
struct LabelContent {
    bool legend = false;
    bool time = false;
    // The colour quantity ("Speed"), its unit ("m/s", may be empty) and the
    // value at the top of the gradient; no bar without a quantity.
    std::string quantity;
    std::string unit;
    double maximum = 0;
    // "t = 0.0125 s", "step 12000".
    std::string timeText;
};

// The colour bar and the time, drawn into the picture itself (so saved
// images and films carry them), with text that grows with the picture.
class PictureLabels {
public:
    // Into the current viewport of w x h pixels, in the current context.
    void draw(const LabelContent& content, int w, int h);

private:
    const GLFont& fontFor(int pixels);
    void drawBar(const LabelContent& content, int w, int h, int unit);

    GLFont font_;
    int fontPixels_ = 0;
};

// The legend's quantity, unit and maximum, and the time text, for frame k
// of the run as the colour scheme shows it.
LabelContent labelContent(const ParticleSystem& system, int frame, bool legend, bool time);
