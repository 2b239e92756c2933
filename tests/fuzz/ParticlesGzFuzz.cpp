// Gzip particle data through the gzip reader's job (ISA-L, with zlib where it
// stops). An input that starts as gzip does is the file itself, so damaged
// streams reach the inflaters; any other input is compressed first, so that
// its text reaches the parse behind them.

#include "FuzzSupport.h"

#include "data/GzParticleDataReader.h"

#include <zlib.h>

namespace {

std::string gzipped(std::string_view text)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

bool looksGzipped(std::string_view bytes)
{
    return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes = inputText(data, size);
    const std::string path = writeInput("input.gz", looksGzipped(bytes) ? std::string(bytes) : gzipped(bytes));
    FuzzRun run;
    GzParticleDataReader reader(run.lock);
    reader.setParseBlockSize(4096);
    if (reader.startFreshLoad(run.system, path)) {
        waitForJob(reader);
        readBackRun(run.system);
    }
    return 0;
}
