/*
 * Finds which wall file belongs to a frame's step and keeps that file's mesh loaded.
 * WallSeries::open fills parallel lists of files, steps and failure flags; fileAt turns a step
 * into an index into them, and mesh turns that index into triangles. Walls::box runs the two in
 * turn for every series to bound what a frame shows.
 */
#include "scene/Walls.h"

#include "data/Concat.h"
#include "data/FilePattern.h"

#include <algorithm>
#include <atomic>

bool WallSeries::open(const std::string& fileOrPattern, std::string& error)
{
    *this = WallSeries();
    name_ = fileOrPattern;
    if (!isFilePattern(fileOrPattern)) {
        files_ = {fileOrPattern};
        steps_ = {0};
    } else if (!expandFilePattern(fileOrPattern, files_, error, &steps_)) {
        error = concat("Cannot open the walls: ", error);
        return false;
    }
    failed_.assign(files_.size(), false);
    return true;
}

// A single file stands for every step.
int WallSeries::fileAt(double step) const
{
    // The name test tells a plain file from a pattern that matched one file, which still starts at
    // its own step.
    if (files_.size() == 1 && name_ == files_[0])
        return 0;
    // With steps 0, 100 and 200, step 150 finds 200 at index 2 and gives 1; step 100 also gives 1.
    // A step before the first gives -1. The steps must be ascending.
    auto after = std::upper_bound(steps_.begin(), steps_.end(), step);
    return static_cast<int>(after - steps_.begin()) - 1;
}

namespace {

// Revisions are unique across series, so that what was built from one
// series' mesh is never taken for another's.
std::uint64_t nextRevision()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

const WallMesh* WallSeries::mesh(int i, std::string& error)
{
    if (i < 0 || static_cast<std::size_t>(i) >= files_.size() || failed_[static_cast<std::size_t>(i)])
        return nullptr;
    if (i != held_) {
        // Taken before the read, so a failed read, which empties the mesh, also makes earlier
        // results stale.
        revision_ = nextRevision();
        held_ = i;
        if (!readWallMesh(files_[static_cast<std::size_t>(i)], mesh_, error)) {
            failed_[static_cast<std::size_t>(i)] = true;
            mesh_ = WallMesh();
            // Nothing is held now, so asking for the previous file reads it again.
            held_ = -1;
            return nullptr;
        }
    }
    return &mesh_;
}

std::string seriesPatternOf(const std::string& file)
{
    const std::size_t slash = file.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t lastDigit = file.find_last_of("0123456789");
    // Digits in a folder name don't count: "run2/drum.stl" stays as it is.
    if (lastDigit == std::string::npos || lastDigit < nameStart || file.find('*', nameStart) != std::string::npos)
        return file;
    std::size_t first = lastDigit;
    while (first > nameStart && file[first - 1] >= '0' && file[first - 1] <= '9')
        --first;
    std::string pattern = file.substr(0, first);
    pattern.append("*").append(file.substr(lastDigit + 1));
    std::vector<std::string> files;
    std::string error;
    return expandFilePattern(pattern, files, error) && files.size() > 1 ? pattern : file;
}

bool Walls::open(const std::string& fileOrPattern, std::string& error)
{
    WallSeries added;
    if (!added.open(fileOrPattern, error))
        return false;
    series.push_back(std::move(added));
    return true;
}

bool Walls::box(double step, Vec3& low, Vec3& high, std::string& error)
{
    // Until the first point sets both corners, low and high keep the caller's values.
    bool any = false;
    for (WallSeries& s : series) {
        const WallMesh* mesh = s.mesh(s.fileAt(step), error);
        if (!mesh)
            continue;
        for (const Vec3& p : mesh->points) {
            low = any ? Vec3{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)} : p;
            high = any ? Vec3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)} : p;
            any = true;
        }
    }
    return any;
}
