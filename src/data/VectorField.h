#pragma once

#include "data/Vec3.h"

#include <vector>

// The frames of a vector file: points with a vector each. Vector frame k is
// drawn together with particle frame k.
class VectorField {
public:
    struct Frame {
        std::vector<Vec3> positions;
        std::vector<Vec3> vectors;
    };

    int frameCount() const { return static_cast<int>(frames_.size()); }
    const Frame& frame(int k) const { return frames_[static_cast<std::size_t>(k)]; }

    // Stores copies as frame k, growing the sequence (frames between stay empty).
    void setFrame(int k, int count, const Vec3* positions, const Vec3* vectors)
    {
        if (k < 0 || count < 0)
            return;
        if (frames_.size() <= static_cast<std::size_t>(k))
            frames_.resize(static_cast<std::size_t>(k) + 1);
        Frame& f = frames_[static_cast<std::size_t>(k)];
        f.positions.assign(positions, positions + count);
        f.vectors.assign(vectors, vectors + count);
    }

    void clear() { frames_.clear(); }

private:
    std::vector<Frame> frames_;
};
