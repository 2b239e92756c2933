#pragma once

#include "data/Vec3.h"
#include "render/gl/GLObjects.h"

#include <string>
#include <vector>

struct VolumeData;
class Gradient;

// The slices of a volume as the camera sees it: sliceCount view-facing
// squares, farthest first, four corners each, as texture coordinates (in
// the volume's box about its centre) and scene positions.
struct VolumeSlices {
    std::vector<Vec3> texture;
    std::vector<Vec3> vertex;
};

constexpr int kMaxVolumeSlices = 4096;

VolumeSlices volumeSlices(const VolumeData& volume, const Vec3& eye, const Vec3& target, const Vec3& up);

// Draws the volume as a cloud of textured slices; its 3-D texture is made
// from the voxels when it is not valid.
class VolumeDrawer {
public:
    // False, with the reason, when this OpenGL has no 3-D textures or the
    // grid is larger than they may be; the volume is then switched off so
    // that the reason is given once.
    bool buildTexture(VolumeData& volume, const Gradient& gradient);
    void draw(VolumeData& volume, const Vec3& eye, const Vec3& target, const Vec3& up);
    // What went wrong since the last call, once.
    std::string takeFailure();

private:
    bool fail(VolumeData& volume, std::string reason);

    Texture texture_;
    std::string failure_;
};
