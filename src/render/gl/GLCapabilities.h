#pragma once

// What the context offers, read once after GLEW has loaded its entry
// points; fallbacks choose by it instead of asking GL again.
struct GLCapabilities {
    bool bufferObjects = false;
    bool occlusionQueries = false;
    bool pointSprites = false;
    bool glsl = false;
    // The shading language version times 100 (120 for 1.20), 0 without GLSL.
    int glslVersion = 0;
    bool framebufferObjects = false;
    bool textures3D = false;
    // Limits; 0 where the feature is missing.
    int maxSamples = 0;
    int maxTextureSize = 0;
    int maxRenderbufferSize = 0;
    int max3DTextureSize = 0;
    int maxViewportWidth = 0;
    int maxViewportHeight = 0;

    // Of the current context; needs GLEW initialised.
    static GLCapabilities query();
};

// "4.50 ..." as 450; 0 for text that does not start with a version.
int glslVersionNumber(const char* text);
