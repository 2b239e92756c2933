#pragma once

#include "render/gl/GLCapabilities.h"
#include "render/gl/GLObjects.h"
#include "scene/Walls.h"

#include <cstdint>
#include <string>
#include <vector>

// The walls drawn with the particles: each series' mesh in a buffer of its
// own, built again only when the series holds another mesh; flat-shaded,
// lit from both sides, in the walls' colour. Opaque walls go before the
// particles (translucent particles behind them are hidden, those in front
// blend over them); translucent walls after the particles, without writing
// depth, so that the particles show through.
class WallDrawer {
public:
    enum class Pass { Opaque, Translucent };

    // Draws the walls of `pass` as at `step`; a wall that cannot be read is
    // left out and said in `failure` (once).
    void draw(Walls& walls, double step, Pass pass, const GLCapabilities& capabilities, std::string& failure);

private:
    struct Built {
        std::uint64_t revision = 0;
        Buffer buffer;
        // Without buffer objects the vertices are drawn from here.
        std::vector<float> vertices;
        std::size_t corners = 0;
    };

    void build(Built& built, const WallMesh& mesh, std::uint64_t revision, const GLCapabilities& capabilities);
    void drawBuilt(const Built& built) const;
    void drawEdges(const Built& built) const;

    std::vector<Built> built_;
};

// A position and a flat normal per corner, three corners per triangle.
std::vector<float> flatVertices(const WallMesh& mesh);
