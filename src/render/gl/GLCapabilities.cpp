#include <GL/glew.h>

#include "render/gl/GLCapabilities.h"

#include <cctype>

namespace {

int integer(GLenum what)
{
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

// Each as the core entry points and names that the owners call: an
// extension with its own suffixed entry points does not count.
void readFeatures(GLCapabilities& c)
{
    c.bufferObjects = GLEW_VERSION_1_5;
    c.occlusionQueries = GLEW_VERSION_1_5;
    c.pointSprites = GLEW_VERSION_2_0 || GLEW_ARB_point_sprite;
    c.glsl = GLEW_VERSION_2_0;
    c.framebufferObjects = GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object;
    c.textures3D = GLEW_VERSION_1_2;
}

// Only limits the context knows of: asking for others would leave an error.
void readLimits(GLCapabilities& c)
{
    c.maxTextureSize = integer(GL_MAX_TEXTURE_SIZE);
    GLint viewport[2] = {};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    c.maxViewportWidth = viewport[0];
    c.maxViewportHeight = viewport[1];
    if (c.framebufferObjects) {
        c.maxSamples = integer(GL_MAX_SAMPLES);
        c.maxRenderbufferSize = integer(GL_MAX_RENDERBUFFER_SIZE);
    }
    if (c.textures3D)
        c.max3DTextureSize = integer(GL_MAX_3D_TEXTURE_SIZE);
    if (c.glsl)
        c.glslVersion = glslVersionNumber(reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
}

}  // namespace

GLCapabilities GLCapabilities::query()
{
    GLCapabilities c;
    readFeatures(c);
    readLimits(c);
    return c;
}

int glslVersionNumber(const char* text)
{
    auto digit = [](const char* c) { return std::isdigit(static_cast<unsigned char>(*c)) != 0; };
    if (!text || !digit(text) || digit(text + 1) || text[1] != '.' || !digit(text + 2))
        return 0;
    // A minor version of one digit is tenths: "4.5" is 4.50.
    int hundredths = digit(text + 3) ? (text[2] - '0') * 10 + (text[3] - '0') : (text[2] - '0') * 10;
    return (text[0] - '0') * 100 + hundredths;
}
