#include <GL/glew.h>

#include "render/BmpTexture.h"

#include "render/BmpImage.h"

bool loadBmpTexture(const std::string& path, unsigned textureName, int maxTextureSize, std::string& error)
{
    BmpImage image;
    BmpResult result = readBmp24(path, image);
    if (result == BmpResult::Not24Bit) {
        error = "Error: bitmap must be 24 bit";
        return false;
    }
    if (result == BmpResult::Unreadable || image.width > maxTextureSize || image.height > maxTextureSize) {
        error = "Error: unable to load bitmap file: " + path;
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, textureName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // GL keeps any size and builds the mipmaps itself: GLU's rescaling to
    // powers of two blurs, and drops the last row when only the width is
    // rescaled.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, image.width, image.height, 0, GL_BGR, GL_UNSIGNED_BYTE, image.bgr.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    return true;
}
