/*
 * Maps sphere drawing styles to command-line names and to shader files, then reads those files and
 * builds them into a program. A name becomes an entry, the entry a pair of file names with a
 * velocity flag, and the pair two source texts handed to ShaderProgram::build. Reading and
 * building report failure the same way, through a false return and one message naming the files
 * concerned.
 */
#include "render/SphereShaders.h"

#include "platform/ProgramFolder.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace {

// Shader sources are a few kilobytes; anything this large is not one.
constexpr std::uintmax_t kMaxSourceBytes = 1 << 20;

// Accepts sizes from 1 to 1048576 bytes and checks them first, so an oversized file is not loaded
// at all. The error_code overload reports a missing file here instead of throwing.
bool readSource(const std::filesystem::path& file, std::string& text, std::string& error)
{
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(file, code);
    if (code) {
        error = file.string() + ": cannot be read (" + code.message() + ")";
        return false;
    }
    if (size == 0 || size > kMaxSourceBytes) {
        error = file.string() + (size == 0 ? ": is empty" : ": is over 1 MB");
        return false;
    }
    // Binary mode keeps line endings untranslated, so the text length can be compared with the
    // size on disk. A file that will not open gives an empty text, which fails that comparison
    // because size is above 0.
    std::ifstream in(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.bad() && text.size() == size)
        return true;
    error = file.string() + ": cannot be read";
    return false;
}

// A link failure belongs to neither file alone, so the default case names both.
std::string buildFailure(ShaderProgram::Stage stage, const std::filesystem::path& vertexFile,
                         const std::filesystem::path& fragmentFile, const std::string& log)
{
    switch (stage) {
    case ShaderProgram::Stage::vertex: return vertexFile.string() + ": does not compile:\n" + log;
    case ShaderProgram::Stage::fragment: return fragmentFile.string() + ": does not compile:\n" + log;
    default: return vertexFile.string() + " with " + fragmentFile.string() + ": do not link:\n" + log;
    }
}

}  // namespace

namespace {

// Both lookups scan this table, so its order is free, but an entry without a row would have no
// name and could not be chosen by one.
constexpr std::pair<std::string_view, SphereShader> kNames[] = {
    {"phong", SphereShader::phong},
    {"phong-outlines", SphereShader::phongOutlines},
    {"basic", SphereShader::basic},
    {"cartoon", SphereShader::cartoon},
    {"radial-sprite", SphereShader::radialSprite},
    {"perspective-correct", SphereShader::perspectiveCorrect},
    {"velocity-glyph", SphereShader::velocityGlyph},
    {"velocity-glyph-scaled", SphereShader::velocityGlyphScaled},
    {"velocity-motion-blur", SphereShader::motionBlur},
};

}  // namespace

std::optional<SphereShader> sphereShaderNamed(std::string_view name)
{
    for (const auto& [text, entry] : kNames)
        if (name == text)
            return entry;
    return std::nullopt;
}

std::string_view sphereShaderName(SphereShader entry)
{
    for (const auto& [text, named] : kNames)
        if (named == entry)
            return text;
    return {};
}

SphereShaderFiles sphereShaderFiles(SphereShader entry, int geometryQuality, bool lighting)
{
    switch (entry) {
    case SphereShader::phong: return {"Fixed.vert", geometryQuality < 4 ? "Sphere2.frag" : "Sphere.high.frag", false};
    case SphereShader::phongOutlines: return {"Fixed.vert", "Sphere.outlines.frag", false};
    case SphereShader::basic: return {"OneLight.vert", "OneLight.frag", false};
    case SphereShader::cartoon: return {"Fixed.vert", "Sphere.toon.frag", false};
    case SphereShader::radialSprite:
        return lighting ? SphereShaderFiles{"Fixed.vert", "Sphere.frag", false}
                        : SphereShaderFiles{"OneLight.vert", "SolidDisk.frag", false};
    case SphereShader::perspectiveCorrect: return {"PerspFixed.vert", "PerspSphere.frag", false};
    case SphereShader::velocityGlyph: return {"Vector.vert", "Vector.frag", true};
    case SphereShader::velocityGlyphScaled: return {"VectorM.vert", "VectorM.frag", true};
    case SphereShader::motionBlur: return {"Blur.vert", "Blur.frag", true};
    }
    // Reached only by a value outside the enumerators; it gets the pair phong uses below quality
    // 4.
    return {"Fixed.vert", "Sphere2.frag", false};
}

bool loadShaderPair(ShaderProgram& program, const std::filesystem::path& vertexFile,
                    const std::filesystem::path& fragmentFile, std::string& error)
{
    // Emptied before the files are read, so a failed read cannot leave the previous program in
    // place.
    program.reset();
    std::string vertex;
    std::string fragment;
    if (!readSource(vertexFile, vertex, error) || !readSource(fragmentFile, fragment, error))
        return false;
    std::string log;
    if (program.build(vertex, fragment, log))
        return true;
    error = buildFailure(program.failedStage(), vertexFile, fragmentFile, log);
    return false;
}

bool loadSphereShaders(ShaderProgram& program, const SphereShaderFiles& files, std::string& error)
{
    const std::filesystem::path folder = "shaders";
    return loadShaderPair(program, resourcePath(folder / files.vertex), resourcePath(folder / files.fragment), error);
}
