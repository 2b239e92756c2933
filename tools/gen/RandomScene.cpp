/*
 * Draws the parameters of each particle's motion once from a seeded generator, then evaluates that
 * motion in closed form. advanceTo() rewrites the whole state from the stored motions, so no error
 * builds up from frame to frame and a result does not depend on the times asked for earlier.
 */
#include "RandomScene.h"

#include "PortableMath.h"
#include "RandomRotation.h"
#include "SplitMix.h"

RandomScene::RandomScene(int count, std::uint64_t seed) : motions(count), state(count)
{
    // The order of the draws fixes the scene for a seed: adding or moving one changes the values
    // drawn after it.
    SplitMix random(seed);
    for (Motion& m : motions) {
        for (Wave& w : m.wave) {
            // With the largest amplitude a coordinate stays within the box: 0.05 - 0.05 = 0 and
            // 0.95 + 0.05 = 1.
            w.centre = random.uniform(0.05, 0.95);
            w.amplitude = random.uniform(0.005, 0.05);
            w.frequency = random.uniform(1.0, 6.0);
            w.phase = random.uniform(0.0, 2.0 * kPi);
        }
        m.start = randomOrientation(random);
        m.axis = randomDirection(random);
        m.spinRate = random.uniform(0.5, 20.0);
    }
}

void RandomScene::oscillate(const Wave& w, double time, double& value, double& rate)
{
    double s, c;
    portableSinCos(w.frequency * time + w.phase, s, c);
    value = w.centre + w.amplitude * s;
    // The time derivative of the value above, hence the extra factor of frequency.
    rate = w.amplitude * w.frequency * c;
}

void RandomScene::advanceTo(double time)
{
    for (size_t i = 0; i < motions.size(); ++i) {
        const Motion& m = motions[i];
        Particle& p = state[i];
        oscillate(m.wave[0], time, p.position.x, p.velocity.x);
        oscillate(m.wave[1], time, p.position.y, p.velocity.y);
        oscillate(m.wave[2], time, p.position.z, p.velocity.z);
        // A constant body-frame spin: q(t) = q0 * exp(spin t / 2).
        double s, c;
        portableSinCos(0.5 * m.spinRate * time, s, c);
        p.orientation = m.start * Quat{c, m.axis.x * s, m.axis.y * s, m.axis.z * s};
        p.bodySpin = m.axis * m.spinRate;
    }
}

std::string RandomScene::description() const
{
    return "scene random: particles oscillating and spinning in a 1 m box";
}
