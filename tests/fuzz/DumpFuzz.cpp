// LAMMPS and LIGGGHTS dumps through the dump reader's job, and what the rest
// of the program reads of the run it leaves (present flags included).

#include "FuzzSupport.h"

#include "data/DumpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInput("input.dump", inputText(data, size));
    FuzzRun run;
    DumpReader reader(run.lock);
    if (reader.startFreshLoad(run.system, path)) {
        waitForJob(reader);
        readBackRun(run.system);
    }
    return 0;
}
