// Vector files into a vector field.

#include "FuzzSupport.h"

#include "data/VectorField.h"
#include "data/VectorFile.h"

// Writes each input to disk first, since loadVectorFile takes a path, then loads it into a fresh
// field.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInput("input.vec", inputText(data, size));
    VectorField field;
    loadVectorFile(field, path);
    return 0;
}
