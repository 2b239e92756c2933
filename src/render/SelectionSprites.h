#pragma once

#include "data/Vec3.h"
#include "render/ViewMatrix.h"
#include "render/gl/ShaderProgram.h"

#include <cstdint>
#include <vector>

struct GLCapabilities;

// Spheres for the selection passes as single points that a program
// ray-casts: the same pixels and depths as the true sphere, at the cost of
// one point instead of a tessellated sphere a particle. Without a shading
// language, or for spheres too near or too large for a point or whose
// centre lies outside the view (a point is clipped by its centre), the
// passes draw geometry instead.
class SelectionSprites {
public:
    // Builds the program once; false when it is not there (said once).
    bool ready(const GLCapabilities& capabilities);

    // The view the next spheres are drawn in, and its size in pixels.
    void begin(const GLMatrix& projection, const GLMatrix& modelView, int width, int height);
    // Takes the sphere when a point can cover it.
    bool add(const Vec3& centre, float radius, std::uint32_t idColour);
    // Draws what was added; the passes' own state is left as it was.
    void draw();

private:
    struct Point {
        Vec3 position;
        std::uint32_t colour;
        float radius;
    };

    ShaderProgram program_;
    bool tried_ = false;
    float maxPointSize_ = 0;
    GLMatrix projection_{};
    GLMatrix modelView_{};
    GLMatrix toClip_{};
    int width_ = 0, height_ = 0;
    std::vector<Point> points_;
};
