#pragma once

#include "scene/WallMesh.h"

#include <cstdint>
#include <string>
#include <vector>

// A wall opened with a run: one file drawn with every frame, or a pattern
// of files ("drum_*.stl") whose numbers are the steps they were written at,
// as the simulation writes its moving walls: the wall drawn with a frame is
// the newest file at or before the frame's step.
class WallSeries {
public:
    // False with a message when a pattern matches nothing; a single file is
    // read when it is first drawn.
    bool open(const std::string& fileOrPattern, std::string& error);
    const std::string& name() const { return name_; }
    // The file drawn with a frame at `step`; -1 when the series starts later.
    int fileAt(double step) const;
    std::size_t fileCount() const { return files_.size(); }
    const std::string& file(int i) const { return files_[static_cast<std::size_t>(i)]; }
    // The mesh of file i, read when it is first asked for and held until
    // another file is: a long run's walls cost one mesh per series. Null
    // when the file cannot be read; `error` says why the first time only.
    const WallMesh* mesh(int i, std::string& error);
    // Changes whenever the mesh held does: what was built from it is stale.
    std::uint64_t revision() const { return revision_; }

private:
    std::string name_;
    std::vector<std::string> files_;
    std::vector<double> steps_;
    std::vector<bool> failed_;
    int held_ = -1;
    WallMesh mesh_;
    std::uint64_t revision_ = 0;
};

// The pattern of a wall file's series: its name with the last run of digits
// as "*" ("drum_2000.stl" -> "drum_*.stl") when other files match it, else
// the file itself.
std::string seriesPatternOf(const std::string& file);

// How walls are drawn: one colour, lit from both sides; translucent below an
// opacity of 1, as they start, so that what they hold shows.
struct WallStyle {
    Vec3 colour{0.62f, 0.64f, 0.68f};
    float opacity = 0.35f;
    bool hidden = false;
    bool edges = false;

    bool translucent() const { return opacity < 1.0f; }
};

// Every wall opened with the run (a drum and its lid are two), and their style.
struct Walls {
    std::vector<WallSeries> series;
    WallStyle style;

    // Adds a file or pattern; false with a message naming it.
    bool open(const std::string& fileOrPattern, std::string& error);
    // The box round the walls drawn at `step`: false when none is.
    bool box(double step, Vec3& low, Vec3& high, std::string& error);
};
