// Graph data files, as Analysis > Graph Data File loads them.

#include "FuzzSupport.h"

#include "analysis/Graph.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInput("input.graph", inputText(data, size));
    Graph graph;
    std::string why;
    graph.loadFile(path, why);
    return 0;
}
