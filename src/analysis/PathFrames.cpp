/*
 * Keeps, frame by frame, the points of a followed set of particles. follow sets the list, missing
 * tells which frames still have to be read, pointsOf and add supply them, and point looks one up.
 * A frame's points stand in the order of the list, so a change of list drops them all.
 */
#include "analysis/PathFrames.h"

#include <algorithm>

PathFrames::Points PathFrames::pointsOf(const std::vector<int>& particles, const FrameArrays& arrays)
{
    Points points;
    points.reserve(particles.size());
    for (int i : particles)
        points.push_back({arrays.positions[i], !arrays.present || arrays.present[i] != 0});
    return points;
}

bool PathFrames::follow(const std::vector<int>& particles)
{
    if (particles == particles_)
        return false;
    particles_ = particles;
    frames_.clear();
    return true;
}

void PathFrames::add(int frame, Points points)
{
    // Each stored frame has one point per followed particle, which point() relies on when it
    // indexes.
    if (points.size() == particles_.size())
        frames_[frame] = std::move(points);
}

void PathFrames::keep(int first, int last)
{
    std::erase_if(frames_, [&](const auto& entry) { return entry.first < first || entry.first > last; });
}

std::vector<int> PathFrames::missing(int first, int last) const
{
    std::vector<int> frames;
    // For [3, 7) with frame 5 gathered this gives 6, 4, 3.
    for (int f = last - 1; f >= std::max(first, 0); --f)
        if (!has(f))
            frames.push_back(f);
    return frames;
}

const PathFrames::Point* PathFrames::point(int particle, int frame) const
{
    const auto found = frames_.find(frame);
    // The binary search needs particles_ sorted; the rank found is also the index into the frame's
    // points.
    const auto at = std::lower_bound(particles_.begin(), particles_.end(), particle);
    if (found == frames_.end() || at == particles_.end() || *at != particle)
        return nullptr;
    return &found->second[static_cast<std::size_t>(at - particles_.begin())];
}

void PathFrames::clear()
{
    particles_.clear();
    frames_.clear();
}
