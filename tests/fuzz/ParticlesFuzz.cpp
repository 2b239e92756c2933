// Plain particle data: a fresh load by the plain reader's background job, in
// small parse blocks so that the two-thread parse meets block edges, then the
// same file appended to the run as File > Append Datafile does.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInput("input.dat", inputText(data, size));
    FuzzRun run;
    ParticleDataReader reader(run.lock);
    reader.setParseBlockSize(4096);
    if (!reader.startFreshLoad(run.system, path))
        return 0;
    waitForJob(reader);
    readBackRun(run.system);
    if (reader.failure().empty() && reader.startAdditionalLoad(run.system, path)) {
        waitForJob(reader);
        readBackRun(run.system);
    }
    return 0;
}
