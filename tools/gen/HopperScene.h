#pragma once

#include "Scene.h"

#include <cstdint>

// Particles draining from a conical hopper a few millimetres across, as
// LIGGGHTS users have them: z up, gravity along -z, away from the origin.
// Kinematic, not a simulation: each particle keeps its place across the
// cone and sinks at the speed that the flow through the cone's cross
// section gives it, falls freely below the outlet, and comes back in at the
// top once it has fallen a hopper's height.
class HopperScene : public Scene {
public:
    HopperScene(int count, std::uint64_t seed);
    void advanceTo(double time) override;
    const std::vector<Particle>& particles() const override { return state; }
    std::string description() const override;
    // The cone, from its outlet to its rim; it stands still.
    std::vector<Triangle> walls(double time) const override;

private:
    struct Place {
        double height;  // above the outlet; below 0 once out
        double across;  // share of the cone's radius
        double angle;
    };

    void place(int i);

    std::vector<Place> places;
    std::vector<Particle> state;
    double now = 0.0;
};
