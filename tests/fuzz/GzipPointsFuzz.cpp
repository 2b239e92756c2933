// Access points of a gzip file, which a kept index brings back from disk:
// the input is the gzip file (any other input is compressed first, flushed
// every 512 bytes so that it has many deflate blocks), indexed with a point
// every 4 KB of text. The input's own checksum then damages some points
// (offsets, bit counts, windows, checks), and text read through them at
// offsets spread over the stream must be the very text inflated from the
// start whenever the read succeeds.

#include "FuzzSupport.h"

#include "data/GzipInflate.h"
#include "data/GzipRandomAccess.h"

#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <vector>
#include <zlib.h>

namespace {

constexpr std::size_t kMostText = std::size_t(1) << 24;

bool looksGzipped(std::string_view bytes)
{
    return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b';
}

std::string gzipFlushed(std::string_view text)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 16 * (text.size() / 512 + 2), '\0');
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    for (std::size_t at = 0; at <= text.size(); at += 512) {
        const std::size_t n = std::min<std::size_t>(512, text.size() - at);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + at));
        z.avail_in = static_cast<uInt>(n);
        deflate(&z, at + n >= text.size() ? Z_FINISH : Z_FULL_FLUSH);
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

void damage(AccessPoint& p, std::mt19937& random)
{
    switch (random() % 5) {
    case 0: p.in += random() % 64 - 32; break;
    case 1: p.bits = static_cast<int>(random() % 12) - 2; break;
    case 2: p.out += random() % 64 - 32; break;
    case 3:
        if (!p.window.empty())
            p.window[random() % p.window.size()] ^= static_cast<unsigned char>(1 + random() % 255);
        break;
    default: p.window.resize(random() % 40000); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = inputText(data, size);
    const std::string path = writeInput("input.gz", looksGzipped(bytes) ? std::string(bytes) : gzipFlushed(bytes));
    auto index = std::make_shared<FrameIndex>();
    index->fileName = path;
    std::string text(kMostText, '\0');
    {
        GzipInflate inflate(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        inflate.recordPoints(&index->accessPoints, 4096);
        if (!inflate.start())
            return 0;
        text.resize(inflate.read(text.data(), text.size()));
    }
    if (text.empty())
        return 0;
    std::mt19937 random(static_cast<std::uint32_t>(crc32(0L, data, static_cast<uInt>(size))));
    auto damaged = std::make_shared<FrameIndex>();
    damaged->fileName = path;
    for (std::size_t i = 0; i < index->accessPoints.size(); ++i) {
        AccessPoint p = index->accessPoints[i];
        if (random() % 2)
            damage(p, random);
        damaged->accessPoints.push_back(p);
    }
    GzipRandomAccess reader(damaged);
    std::string read(8192, '\0'), error;
    for (int k = 0; k < 8; ++k) {
        const std::size_t at = random() % text.size();
        const std::size_t n = std::min(read.size(), text.size() - at);
        if (reader.read(0, at, read.data(), n, error) && read.compare(0, n, text, at, n) != 0)
            std::abort();
    }
    return 0;
}
