// STL files, ASCII and binary, read as a wall.

#include "FuzzSupport.h"
#include "WallCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WallMesh mesh;
    std::string error;
    checkWall(parseStl(inputText(data, size), mesh, error), mesh);
    return 0;
}
