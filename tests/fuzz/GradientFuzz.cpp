// .rgb gradients: the first line of the file, as the Gradient Creator's Load
// reads it, then a table generated from the stops and looked up.

#include "FuzzSupport.h"

#include "analysis/Gradient.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in{std::string(inputText(data, size))};
    std::string line;
    std::getline(in, line);
    Gradient gradient;
    gradient.fromText(line);
    gradient.generate(256);
    for (double t : {-1.0, 0.0, 0.3, 0.5, 1.0, 2.0})
        gradient.lookup(t);
    return 0;
}
