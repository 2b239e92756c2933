// Colour maps applied to a small loaded run, persistent and not, and every
// particle's colour in every frame read back as the drawing does.

#include "FuzzSupport.h"

#include "data/ColorMap.h"

namespace {

void readColours(const ParticleSystem& system)
{
    for (int i = 0; i < system.particleCount(); ++i)
        for (int f = 0; f < system.frameCount(); ++f)
            colorMapColor(system.record(i), f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInput("input.map", inputText(data, size));
    FuzzRun run;
    loadSmallRun(run);
    for (bool persistent : {true, false}) {
        loadColorMap(run.system, path, persistent);
        readColours(run.system);
        clearColorMaps(run.system);
    }
    return 0;
}
