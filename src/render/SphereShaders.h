#pragma once

#include "render/gl/ShaderProgram.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The entries of the Sphere Shader Type menu.
enum class SphereShader {
    phong,
    phongOutlines,
    basic,
    cartoon,
    radialSprite,
    perspectiveCorrect,
    velocityGlyph,
    velocityGlyphScaled,
    motionBlur,
};

// An entry by its command-line name ("phong", "velocity-motion-blur"...);
// nothing for a name that is none of them.
std::optional<SphereShader> sphereShaderNamed(std::string_view name);
// The command-line name of an entry.
std::string_view sphereShaderName(SphereShader entry);

// The shader files an entry draws with, by name in the shaders folder, and
// whether its points carry their velocity.
struct SphereShaderFiles {
    const char* vertex;
    const char* fragment;
    bool velocityInput;
};

// Phong takes its finer fragment program at the finest quality (4 and
// above); Radial Sprite takes a flat disc when lighting is off. Both are
// chosen when the entry is, not again later.
SphereShaderFiles sphereShaderFiles(SphereShader entry, int geometryQuality, bool lighting);

// Reads both files and builds them into `program` in the current context,
// which must offer GLSL. A file that is missing, empty or over 1 MB, or a
// pair that does not compile or link, leaves `program` empty, and `error`
// names the file at fault with GL's log: one text for the caller to show.
bool loadShaderPair(ShaderProgram& program, const std::filesystem::path& vertexFile,
                    const std::filesystem::path& fragmentFile, std::string& error);

// The same for an entry's files from the program's shaders folder.
bool loadSphereShaders(ShaderProgram& program, const SphereShaderFiles& files, std::string& error);
