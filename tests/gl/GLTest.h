#pragma once

#include <GL/glew.h>

#include "output/PngFile.h"
#include "platform/headless/HeadlessSurface.h"
#include "render/gl/GLObjects.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using Rgb = std::array<int, 3>;

// A 1 x 1 dark blue texture, bound while it lives, like the band texture's
// first texel: what a shape without texture coordinates would take.
class DarkTexture {
public:
    DarkTexture()
    {
        glBindTexture(GL_TEXTURE_2D, texture_.get());
        const unsigned char darkBlue[3] = {20, 30, 100};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, darkBlue);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }

private:
    Texture texture_ = makeTexture();
};

// A fresh headless surface per test, and pixel look-ups in picture
// coordinates (x right, y down from the top row).
class GLTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        std::string error;
        surface = HeadlessSurface::create(kSize, kSize, 0, error);
        ASSERT_TRUE(surface) << error;
    }

    // Reads the picture back; call after drawing.
    void grab() { pixels = surface->readPixels(); }

    Rgb at(int x, int y) const
    {
        size_t i = (static_cast<size_t>(y) * surface->width() + x) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    // Whether a pixel within `radius` of (x, y) is the colour, each channel
    // give or take `tolerance` (smoothed lines cover pixels partly).
    bool near(int x, int y, const Rgb& colour, int radius = 1, int tolerance = 0) const
    {
        for (int j = std::max(0, y - radius); j <= std::min(surface->height() - 1, y + radius); ++j)
            for (int i = std::max(0, x - radius); i <= std::min(surface->width() - 1, x + radius); ++i)
                if (close(at(i, j), colour, tolerance))
                    return true;
        return false;
    }

    static bool close(const Rgb& a, const Rgb& b, int tolerance)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[c] - b[c]) > tolerance)
                return false;
        return true;
    }

    // For looking at a test's picture by eye.
    void save(const std::string& name) const
    {
        std::string error;
        writePng("/tmp/" + name + ".png", surface->width(), surface->height(), pixels.data(), error);
    }

    std::unique_ptr<HeadlessSurface> surface;
    std::vector<unsigned char> pixels;
};

// Red over the top half of the viewport, blue over the bottom half: shows
// which way up a read-back comes.
inline void drawHalves()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_QUADS);
    glColor3f(1, 0, 0);
    glVertex2f(0, 0.5f), glVertex2f(1, 0.5f), glVertex2f(1, 1), glVertex2f(0, 1);
    glColor3f(0, 0, 1);
    glVertex2f(0, 0), glVertex2f(1, 0), glVertex2f(1, 0.5f), glVertex2f(0, 0.5f);
    glEnd();
}

inline const Rgb kBlack{0, 0, 0};
inline const Rgb kWhite{255, 255, 255};
