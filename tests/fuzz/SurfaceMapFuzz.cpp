// Surface maps read by their background job onto a small loaded run, as a
// descriptor's map file is.

#include "FuzzSupport.h"

#include "data/SurfaceMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInput("input.map", inputText(data, size));
    FuzzRun run;
    loadSmallRun(run);
    ParticleDataReader job(run.lock);
    if (job.startSurfaceMapJob(run.system, path, 3))
        waitForJob(job);
    freeSurfaceMaps(run.system);
    return 0;
}
