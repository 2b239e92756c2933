#pragma once

#include "data/FrameStore.h"
#include "data/Vec3.h"

#include <map>
#include <vector>

// Where the path particles (the marked ones) are in the frames their paths
// run through, for a run streamed from disk: gathered once by a pass over
// those frames and extended frame by frame as playback advances, so that a
// path drawn again reads nothing from disk.
class PathFrames {
public:
    struct Point {
        Vec3 position;
        bool present = false;
    };
    using Points = std::vector<Point>;

    // The particles' points in one frame, in the order of `particles` (sorted).
    static Points pointsOf(const std::vector<int>& particles, const FrameArrays& arrays);

    // A new set of particles (sorted) forgets every frame gathered; false
    // when the set is the one followed.
    bool follow(const std::vector<int>& particles);
    const std::vector<int>& particles() const { return particles_; }
    void add(int frame, Points points);
    bool has(int frame) const { return frames_.count(frame) != 0; }
    // Forgets the frames outside [first, last].
    void keep(int first, int last);
    // The frames of [first, last) not gathered, newest first.
    std::vector<int> missing(int first, int last) const;
    // Particle `particle`'s point in the frame; null when the frame is not
    // gathered or the particle is not followed.
    const Point* point(int particle, int frame) const;
    void clear();

private:
    std::vector<int> particles_;
    std::map<int, Points> frames_;
};
