/*
 * Carries a fuzz input from memory to a loaded run. writeInput() puts bytes in a folder private to
 * the process, loadRun() picks a reader for the path, starts its job and waits for the end, and
 * readBackRun() then reads the result. Failures of the surroundings, such as an unwritable folder,
 * throw, while a run that does not load is reported as false.
 */
#include "FuzzSupport.h"

#include "data/GzParticleDataReader.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

struct InputFolder {
    std::string path;
    InputFolder()
    {
        // mkdtemp() replaces the six X's in place with a unique ending, so it needs a writable
        // string, and pattern holds the real name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "granulux-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a folder for the fuzz inputs");
        path = pattern;
    }
    ~InputFolder()
    {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& inputFolder()
{
    // Made on the first call and destroyed at normal exit, which removes the folder with
    // everything in it.
    static const InputFolder folder;
    return folder.path;
}

std::string writeInput(const std::string& name, std::string_view bytes)
{
    std::string path = inputFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Writes are buffered, so a full disk may show only at the flush. The stream closes on return,
    // before a reader opens the path.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
    return path;
}

void waitForJob(const ParticleDataReader& reader)
{
    while (!reader.finished)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

bool loadRun(FuzzRun& run, const std::string& path)
{
    auto reader = makeDataReader(run.lock, path);
    if (!reader->startFreshLoad(run.system, path))
        return false;
    // The reader is local to this function, so its job must be over before the return destroys it;
    // failure() is also read only then.
    waitForJob(*reader);
    return reader->failure().empty();
}

void loadSmallRun(FuzzRun& run)
{
    // Written once per process and loaded again by later calls. A target that reused this name
    // would replace the run for the inputs after it.
    static const std::string path = writeInput("small-run.dat",
                                               "* 0\n"
                                               "0 0 0 1 0 0 0 1 0 0 0 0 1\n"
                                               "1 0 0 1 0 0 0 0 1 0 0 0 0\n"
                                               "0 1 0 1 0 0 0 0 0 1 0 1 0\n"
                                               "0 0 1 1 0 0 0 1 1 1 1 0 0\n"
                                               "* 0.5\n"
                                               "0 0 0.1 1 0 0 0 1 0 0 0 0 1\n"
                                               "1 0 0.1 1 0 0 0 0 1 0 0 0 0\n"
                                               "0 1 0.1 1 0 0 0 0 0 1 0 1 0\n"
                                               "0 0 1.1 1 0 0 0 1 1 1 1 0 0\n"
                                               "* 1\n"
                                               "0 0 0.2 1 0 0 0 1 0 0 0 0 1\n"
                                               "1 0 0.2 1 0 0 0 0 1 0 0 0 0\n"
                                               "0 1 0.2 1 0 0 0 0 0 1 0 1 0\n"
                                               "0 0 1.2 1 0 0 0 1 1 1 1 0 0\n");
    // The text is fixed, so a failure here is never the fuzz input's doing and must not pass as a
    // refused input.
    if (!loadRun(run, path))
        throw std::runtime_error("the small run does not load");
}

void readBackRun(const ParticleSystem& system)
{
    std::ostringstream text;
    // The text itself is dropped; producing it is what makes the system read its frames.
    text << system.buildDataReport();
    system.writeFrameText(0, text);
    system.writeFrameText(system.frameCount() - 1, text);
}
