#pragma once

#include <string>

// A 24-bit BMP into the 2D texture `textureName` (left bound), mipmapped.
// On failure the message a user sees, and the texture is left as it was.
bool loadBmpTexture(const std::string& path, unsigned textureName, int maxTextureSize, std::string& error);
