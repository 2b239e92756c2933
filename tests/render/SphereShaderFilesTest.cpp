// Which shader files each Sphere Shader Type entry draws with.

#include "render/SphereShaders.h"

#include <string>

#include <gtest/gtest.h>

// The rows pair up where a choice has to show. phong changes its fragment file between quality 3
// and 4 and keeps it at 4 with lighting off, while radialSprite at quality 4 changes both files
// when lighting goes off.
TEST(SphereShaderFilesTest, EntriesChooseTheirFilesByQualityAndLighting)
{
    struct Case {
        SphereShader entry;
        int quality;
        bool lighting;
        const char* vertex;
        const char* fragment;
        // Whether the entry's shaders take a velocity input, which here holds for the two velocity
        // glyphs and motion blur.
        bool velocity;
    };
    const Case cases[] = {
        {SphereShader::phong, 3, true, "Fixed.vert", "Sphere2.frag", false},
        {SphereShader::phong, 4, true, "Fixed.vert", "Sphere.high.frag", false},
        {SphereShader::phong, 4, false, "Fixed.vert", "Sphere.high.frag", false},
        {SphereShader::phongOutlines, 0, true, "Fixed.vert", "Sphere.outlines.frag", false},
        {SphereShader::basic, 2, true, "OneLight.vert", "OneLight.frag", false},
        {SphereShader::cartoon, 2, true, "Fixed.vert", "Sphere.toon.frag", false},
        {SphereShader::radialSprite, 4, true, "Fixed.vert", "Sphere.frag", false},
        {SphereShader::radialSprite, 4, false, "OneLight.vert", "SolidDisk.frag", false},
        {SphereShader::perspectiveCorrect, 1, false, "PerspFixed.vert", "PerspSphere.frag", false},
        {SphereShader::velocityGlyph, 2, true, "Vector.vert", "Vector.frag", true},
        {SphereShader::velocityGlyphScaled, 2, true, "VectorM.vert", "VectorM.frag", true},
        {SphereShader::motionBlur, 2, true, "Blur.vert", "Blur.frag", true},
    };
    for (const Case& c : cases) {
        const SphereShaderFiles files = sphereShaderFiles(c.entry, c.quality, c.lighting);
        const std::string label = std::string(c.fragment) + " at quality " + std::to_string(c.quality);
        // The file names are C strings, so the text must be compared; EXPECT_EQ would compare
        // pointers.
        EXPECT_STREQ(files.vertex, c.vertex) << label;
        EXPECT_STREQ(files.fragment, c.fragment) << label;
        EXPECT_EQ(files.velocityInput, c.velocity) << label;
    }
}

// Every entry has one command-line name that finds it again; other names
// find nothing.
TEST(SphereShaderFilesTest, NamesAndEntriesFindEachOther)
{
    // Relies on the entries being numbered from 0 without gaps and on motionBlur being the last.
    // An entry added after it would go untested until this bound is moved.
    for (int i = 0; i <= static_cast<int>(SphereShader::motionBlur); ++i) {
        const auto entry = static_cast<SphereShader>(i);
        const std::string_view name = sphereShaderName(entry);
        ASSERT_FALSE(name.empty()) << i;
        // The round trip also shows that names are unique, because two entries sharing one could
        // not both be found.
        EXPECT_EQ(sphereShaderNamed(name), entry) << name;
    }
    // Names match exactly, so a capital letter or a trailing space is enough to miss.
    for (std::string_view other : {"", "Phong", "phong ", "motion-blur"})
        EXPECT_EQ(sphereShaderNamed(other), std::nullopt) << other;
}
