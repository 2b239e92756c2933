// Wavefront OBJ meshes, read and turned into a shape as a descriptor's
// objfile element is: the faces' indices reach the geometry as the file
// gives them.

#include "FuzzSupport.h"

#include "render/ShapeLibrary.h"
#include "scene/ParticleType.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInput("input.obj", inputText(data, size));
    ShapeElement mesh;
    mesh.kind = ShapeElement::Kind::ObjFile;
    mesh.params[0] = 1.0;
    mesh.fileName = path;
    ParticleType type;
    type.elements.push_back(mesh);
    ShapeLibrary library;
    library.beginDescriptor(inputFolder());
    library.buildType(type);
    return 0;
}
