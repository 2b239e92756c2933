// The capabilities record on the headless surface reports what Mesa's
// llvmpipe offers, and the shading language version is read from GL's text.

#include "GLTest.h"

#include "render/GLWindow.h"
#include "render/gl/GLCapabilities.h"

using GLCapabilitiesTest = GLTest;

TEST_F(GLCapabilitiesTest, MesaOffersWhatTheViewerUses)
{
    while (glGetError() != GL_NO_ERROR) {}
    const GLCapabilities c = GLCapabilities::query();
    // Asking for a limit the context does not know would have raised one.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(c.bufferObjects);
    EXPECT_TRUE(c.occlusionQueries);
    EXPECT_TRUE(c.pointSprites);
    EXPECT_TRUE(c.glsl);
    EXPECT_GE(c.glslVersion, 120);
    EXPECT_TRUE(c.framebufferObjects);
    EXPECT_TRUE(c.textures3D);
    EXPECT_GT(c.maxSamples, 0);
    for (int limit :
         {c.maxTextureSize, c.maxRenderbufferSize, c.max3DTextureSize, c.maxViewportWidth, c.maxViewportHeight})
        EXPECT_GE(limit, 1024);

    // The surface and the window keep the same record of the one context.
    EXPECT_EQ(surface->capabilities().maxSamples, c.maxSamples);
    EXPECT_EQ(surface->capabilities().maxRenderbufferSize, c.maxRenderbufferSize);
    GLWindow window(*surface);
    ASSERT_TRUE(window.InitGL());
    EXPECT_EQ(window.capabilities().maxTextureSize, c.maxTextureSize);
    EXPECT_EQ(window.capabilities().glslVersion, c.glslVersion);
}

TEST(GLCapabilities, ShadingLanguageVersionFromItsText)
{
    const std::pair<const char*, int> cases[] = {
        {"4.50", 450}, {"1.20 NVIDIA via Cg compiler", 120}, {"1.10", 110}, {"4.6", 460}, {"", 0},
        {nullptr, 0},  {"OpenGL ES GLSL ES 3.00", 0},        {"4.", 0},     {".50", 0},
    };
    for (const auto& [text, version] : cases)
        EXPECT_EQ(glslVersionNumber(text), version) << (text ? text : "null");
}
