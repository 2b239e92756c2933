#pragma once

#include "Scene.h"

#include <cstdint>

// Particles in a 1 m box, each oscillating about its own centre and spinning
// at a constant rate about its own axis: smooth, cheap, and exactly
// consistent between position, velocity, orientation and angular velocity.
class RandomScene : public Scene {
public:
    RandomScene(int count, std::uint64_t seed);
    void advanceTo(double time) override;
    const std::vector<Particle>& particles() const override { return state; }
    std::string description() const override;

private:
    // Motion along one axis: centre + amplitude * sin(frequency * t + phase).
    struct Wave {
        double centre;
        double amplitude;
        double frequency;
        double phase;
    };

    struct Motion {
        Wave wave[3];
        Quat start;
        Vec3d axis;
        double spinRate;
    };

    static void oscillate(const Wave& w, double time, double& value, double& rate);

    std::vector<Motion> motions;
    std::vector<Particle> state;
};
