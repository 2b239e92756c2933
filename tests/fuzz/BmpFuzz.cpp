// BMP textures.

#include "FuzzSupport.h"

#include "render/BmpImage.h"

// Passes arbitrary bytes to readBmp24 through a file, ignoring its result because refusing an
// input is fine.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInput("input.bmp", inputText(data, size));
    BmpImage image;
    readBmp24(path, image);
    return 0;
}
