/*
 * Draws a voxel volume by blending view-facing squares that sample one 3-D texture. draw() builds
 * the texture when textureValid is off, works out the slices from the camera each time, and lets
 * the GL texture matrix turn box coordinates into texture coordinates. A failed build switches the
 * volume off and leaves a message for takeFailure(), so later draws return early until the volume
 * is enabled again.
 */
#include <GL/glew.h>

#include "render/VolumeDrawer.h"

#include "analysis/Gradient.h"
#include "analysis/VolumeData.h"

#include <algorithm>
#include <utility>

namespace {

bool hasVolumeTextures()
{
    return GLEW_VERSION_1_2 || GLEW_EXT_texture3D;
}

Vec3 scaled(const Vec3& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

Vec3 plus(const Vec3& a, const Vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

}  // namespace

VolumeSlices volumeSlices(const VolumeData& volume, const Vec3& eye, const Vec3& target, const Vec3& up)
{
    Vec3 w{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    Vec3 upward = up;
    // Looking straight along the up axis: any other up will do.
    if (length(cross(up, w)) == 0)
        upward = plus(up, {0.1f, 0.1f, 0.1f});
    // u and v are perpendicular to the line of sight and to each other. Only their directions
    // matter, so normalising can wait until both cross products are done.
    Vec3 u = cross(upward, w);
    Vec3 v = cross(u, w);
    normalise(u);
    normalise(v);
    normalise(w);
    VolumeSlices slices;
    const float s = static_cast<float>(volume.sliceSize);
    // Beyond this many the slices only cost memory: each is a whole square.
    const int count = std::clamp(volume.sliceCount, 0, kMaxVolumeSlices);
    // Depths run from s towards -s: s = 1 and count = 4 give a step of 0.5 and slices at 1, 0.5, 0
    // and -0.5.
    const float step = count > 0 ? 2 * s / static_cast<float>(count) : 0.0f;
    const float corners[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
    for (int i = 0; i < count; ++i) {
        // w points away from the eye, so the largest depth is the farthest slice; blending over
        // what is behind needs that one first.
        const float depth = s - static_cast<float>(i) * step;
        for (const auto& corner : corners) {
            Vec3 t = plus(plus(scaled(u, corner[0]), scaled(v, corner[1])), scaled(w, depth));
            // The texture coordinate stays relative to the volume's centre; only the scene
            // position is moved by the origin.
            slices.texture.push_back(t);
            slices.vertex.push_back(plus(t, volume.origin));
        }
    }
    return slices;
}

// Returns false in every case, so a caller can record the reason and return in one statement.
bool VolumeDrawer::fail(VolumeData& volume, std::string reason)
{
    volume.enabled = false;
    volume.textureValid = false;
    failure_ = std::move(reason);
    return false;
}

bool VolumeDrawer::buildTexture(VolumeData& volume, const Gradient& gradient)
{
    if (!hasVolumeTextures())
        return fail(volume, "This OpenGL has no 3-D textures: volumes cannot be drawn.");
    GLint largest = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &largest);
    // Checked before the texels are computed, so an oversized grid costs no conversion.
    if (volume.nx > largest || volume.ny > largest || volume.nz > largest)
        return fail(volume,
                    "The volume of " + std::to_string(volume.nx) + " x " + std::to_string(volume.ny) + " x " +
                        std::to_string(volume.nz) + " voxels is larger than this OpenGL's 3-D textures (" +
                        std::to_string(largest) + " a side).");
    const std::vector<std::uint8_t> texels = volumeTexels(volume, gradient);
    if (!texture_)
        texture_ = makeTexture();
    // Clears errors left by earlier GL calls, which the check after glTexImage3D would otherwise
    // blame on this texture.
    while (glGetError() != GL_NO_ERROR) {}
    glBindTexture(GL_TEXTURE_3D, texture_.get());
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Coordinates outside the box take the edge texels instead of wrapping round to the opposite
    // side.
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTexParameteri(GL_TEXTURE_3D, wrap, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, volume.nx, volume.ny, volume.nz, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    if (glGetError() != GL_NO_ERROR)
        return fail(volume, "OpenGL could not hold the volume's 3-D texture.");
    volume.textureValid = true;
    return true;
}

void VolumeDrawer::draw(VolumeData& volume, const Vec3& eye, const Vec3& target, const Vec3& up)
{
    if (!volume.enabled || !hasVolumeTextures())
        return;
    if (!volume.textureValid && !buildTexture(volume, currentGradient()))
        return;
    const VolumeSlices slices = volumeSlices(volume, eye, target, up);
    glEnable(GL_TEXTURE_3D);
    // Sets only the blend factors; GL_BLEND itself stays as the caller has it. With GL_ONE the
    // slices add up whatever their order.
    glBlendFunc(GL_SRC_ALPHA, volume.additiveBlend ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_3D, texture_.get());
    glColor4f(1, 1, 1, 1);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    // GL applies the last of these calls first: a coordinate is rotated about z, y and x, divided
    // by the extents, then shifted by 0.5. Unrotated with an extent of 4, x = -2 becomes 0 and x =
    // 2 becomes 1.
    glTranslatef(0.5f, 0.5f, 0.5f);
    glScalef(1 / volume.extents.x, 1 / volume.extents.y, 1 / volume.extents.z);
    glRotatef(volume.rotation.x, 1, 0, 0);
    glRotatef(volume.rotation.y, 0, 1, 0);
    glRotatef(volume.rotation.z, 0, 0, 1);
    glBegin(GL_QUADS);
    for (std::size_t i = 0; i < slices.vertex.size(); ++i) {
        glTexCoord3f(slices.texture[i].x, slices.texture[i].y, slices.texture[i].z);
        glVertex3f(slices.vertex[i].x, slices.vertex[i].y, slices.vertex[i].z);
    }
    glEnd();
    glPopMatrix();
    // Model-view is left as the current mode, whichever was current before.
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_3D);
}

std::string VolumeDrawer::takeFailure()
{
    return std::exchange(failure_, {});
}
