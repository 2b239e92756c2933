#pragma once

#include "data/Vec3.h"

#include <cstdint>
#include <vector>

// Particles drawn as marker crosses, gathered into two vertex arrays once
// per frame instead of one list call each: a list call costs the software
// rasteriser far more than the seven vertices it draws.
struct CrossVertex {
    Vec3 position;
    Vec3 normal;
    std::uint8_t rgba[4];
};

// The arms' half-length in the crosses' lists, and of every cross of a run
// whose spacing is unknown.
constexpr float kMarkerCrossHalfLength = 0.005f;

// The half-length of a run's crosses: half its typical particle spacing, so
// that crosses of neighbours at that spacing just meet.
float markerCrossHalfLength(double spacing);

class MarkerCrosses {
public:
    void clear();
    // One cross: the particle's point in its colour, then the axis lines,
    // x blue, y red, z green, turned by angleDegrees about the axis.
    void add(const Vec3& position, const float rotation[4], const Vec3& color, float halfLength);

    std::size_t count() const { return points_.size(); }
    const std::vector<CrossVertex>& points() const { return points_; }
    const std::vector<CrossVertex>& lines() const { return lines_; }

private:
    std::vector<CrossVertex> points_;
    std::vector<CrossVertex> lines_;
};

// Draws the crosses with the current lighting and colour-material state.
void drawMarkerCrosses(const MarkerCrosses& crosses);
