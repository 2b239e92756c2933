#pragma once

#include "render/gl/GLObjects.h"

#include <string>
#include <vector>

// Display-list text in a system font, as bitmaps at the raster position or
// as filled outlines in model space, aligned around the given point. The
// lists go with the font, in the context that must then be current.
class GLFont {
public:
    // Alignment: low four bits 2 = right of x ends at x, 3 = centred on x,
    // others left; plus kTop to hang below y, or kMiddle to centre on it.
    static constexpr int kRight = 2;
    static constexpr int kCentre = 3;
    static constexpr int kTop = 16;
    static constexpr int kMiddle = 32;

    // Builds the lists of characters 32..127 in the current context: bitmaps
    // with the given cell height in pixels, or outlines one em high. False
    // (and `error`) when the face cannot be found; the font then draws nothing.
    bool create(const std::string& face, double height, bool outline, std::string& error);
    // Bitmaps at the raster position (x, y, z); outlines translated there and
    // scaled by size and aspect. Other characters than 32..127 are left out.
    void draw(const std::string& text, double x, double y, double z, int alignment) const;
    bool ready() const { return bool(lists_); }
    // How wide draw() makes the text: pixels for bitmaps, scene units for
    // outlines at the present size and aspect.
    double textWidth(const std::string& text) const;

    // Outline glyph height in scene units, and width-to-height ratio.
    double size = 0;
    double aspect = 1;

private:
    struct Metrics {
        double advance;
        double height;
    };

    double widthOf(const std::string& text) const;

    ListRange lists_;
    std::vector<Metrics> metrics_;
    bool outline_ = false;
};
