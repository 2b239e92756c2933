#pragma once

#include "render/FrameBatches.h"
#include "render/SphereShaders.h"
#include "render/gl/GLObjects.h"
#include "render/gl/ShaderProgram.h"

#include <string>
#include <vector>

struct GLCapabilities;

// Points of one frame on their way to GL, drawn as plain points or as
// spheres by a sphere program: in buffer objects where the driver has them
// (uploaded once per rebuild), else from client arrays.
class SpriteBatch {
public:
    SpriteBatch() = default;
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // Builds the pair into this batch's program; false with the loader's
    // text in `error`, leaving no program.
    bool loadShaders(const SphereShaderFiles& files, std::string& error);
    bool hasProgram() const { return static_cast<bool>(program_); }

    // Takes the points for the next draws, in their own order; they must
    // stay alive until the next upload.
    void upload(const std::vector<SpritePoint>& points, const GLCapabilities& capabilities);
    // Farthest first along d from the eye; only the drawing order moves.
    void sortByDepth(const Vec3& eye, const Vec3& d);

    // Plain points at the current point size, texturing and lighting off.
    void drawPoints() const;
    // Shaded sphere sprites; plain points while there is no program.
    // `samples` is the picture's multisampling.
    void drawSpheres(int samples) const;

private:
    void drawArrays(int psize, bool velocity) const;
    void uploadOrder(unsigned usage) const;

    ShaderProgram program_;
    bool velocityInput_ = false;
    Buffer vertices_;
    Buffer indices_;
    const std::vector<SpritePoint>* source_ = nullptr;
    std::vector<unsigned> order_;
    // The view the order was sorted for, until the next upload.
    bool sorted_ = false;
    Vec3 sortedEye_{};
    Vec3 sortedDirection_{};
};
