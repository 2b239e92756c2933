#pragma once

#include "CellGrid.h"
#include "ContactLaw.h"
#include "Scene.h"
#include "SplitMix.h"

#include <cstdint>

// A small soft-sphere simulation: equal spheres in a horizontal drum (axis
// along z, gravity along -y) that turns at a constant rate, so that the bed
// is carried up one side and cascades down its free surface. The bed is
// settled and set flowing before frame 0.
class DrumScene : public Scene {
public:
    DrumScene(int count, std::uint64_t seed);
    void advanceTo(double time) override;
    const std::vector<Particle>& particles() const override { return state; }
    std::string description() const override;
    // The mantle, turning with the drum.
    std::vector<Triangle> walls(double time) const override;
    bool wallsMove() const override { return true; }

private:
    void place(SplitMix& random);
    void simulate(double duration);
    void step(double h);
    void addPairContact(int i, int j);
    void addWallContacts(int i);
    void touchWall(int i, const Vec3d& normal, double overlap);

    double length;
    ContactLaw pairLaw;
    ContactLaw wallLaw;
    double longestStep;
    CellGrid grid;
    double now = 0.0;
    // Spin is the angular velocity in the world frame.
    std::vector<Vec3d> position, velocity, spin, force, torque;
    std::vector<Quat> orientation;
    std::vector<Particle> state;
};
