// Gzip particle data through the gzip reader's job (ISA-L, with zlib where it
// stops). An input that starts as gzip does is the file itself, so damaged
// streams reach the inflaters; any other input is compressed first, so that
// its text reaches the parse behind them.

#include "FuzzSupport.h"
#include "GzipBytes.h"

#include "data/GzParticleDataReader.h"

#include <zlib.h>

namespace {

bool looksGzipped(std::string_view bytes)
{
    return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes = inputText(data, size);
    const std::string path =
        writeInput("input.gz", looksGzipped(bytes) ? std::string(bytes) : gzipBytes(bytes, Z_DEFAULT_COMPRESSION));
    FuzzRun run;
    GzParticleDataReader reader(run.lock);
    reader.setParseBlockSize(4096);
    if (reader.startFreshLoad(run.system, path)) {
        waitForJob(reader);
        readBackRun(run.system);
    }
    return 0;
}
