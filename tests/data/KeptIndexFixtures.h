#pragma once

// Loads that keep their index in a cache folder of the test's own, and the
// kept index's bytes taken apart and damaged.

#include "StreamingFixtures.h"
#include "data/KeptIndex.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <zlib.h>

namespace fs = std::filesystem;

// Loads keep their index, in a cache folder of the test's own.
class KeptIndexTest : public ::testing::Test {
protected:
    KeptIndexTest()
    {
        const char* old = std::getenv("XDG_CACHE_HOME");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
        KeptIndex::setWanted(true);
    }
    ~KeptIndexTest() override
    {
        KeptIndex::setWanted(false);
        if (saved_)
            setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }

    TempDir dir;

private:
    std::optional<std::string> saved_;
};

// A load to its end with the reader's notice.
struct LoadedRun {
    Loaded loaded;
    std::string notice;
};

inline void loadRun(LoadedRun& run, const std::string& name, std::function<void(ParticleDataReader&)> configure = {})
{
    runLoad(run.loaded, name, true, {}, std::move(configure));
    run.notice = run.loaded.notice;
}

inline std::string indexOf(const std::string& name)
{
    return KeptIndex::pathFor(fs::absolute(name).string());
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Little-endian numbers in the index's bytes, and the checksums over them.
inline std::uint64_t number(const std::string& b, std::size_t at, int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint64_t(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

inline void setNumber(std::string& b, std::size_t at, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

inline void fixChecksum(std::string& b, std::size_t from, std::size_t to)
{
    setNumber(b, to, crc32_z(0, reinterpret_cast<const Bytef*>(b.data() + from), to - from), 4);
}

// Where the header's checksum lies: after the magic, version, size, time,
// name length and name.
inline std::size_t headerEnd(const std::string& b)
{
    return 32 + number(b, 28, 4);
}

// Where the section with this tag starts (its tag), and its payload's length.
inline std::size_t sectionAt(const std::string& b, const std::string& tag)
{
    std::size_t at = headerEnd(b) + 4;
    while (b.compare(at, 4, tag) != 0)
        at += 16 + number(b, at + 4, 8);
    return at;
}

// Changes `bytes` bytes of a section's payload and makes its checksum fit.
inline void patchSection(std::string& b, const std::string& tag, std::size_t offset, std::uint64_t v, int bytes)
{
    const std::size_t at = sectionAt(b, tag);
    setNumber(b, at + 12 + offset, v, bytes);
    fixChecksum(b, at, at + 12 + number(b, at + 4, 8));
}

// A fresh load of the run cancelled at its third frame keeps no index.
inline void expectCancelledLoadKeepsNoIndex(const std::string& name, int frames)
{
    Loaded cancelled;
    runLoad(cancelled, name, true, [](ParticleDataReader& r, LoadPhase phase, int stored) {
        if (phase == LoadPhase::FrameCommitted && stored >= 3)
            r.requestCancel();
    });
    EXPECT_LT(cancelled.system.frameCount(), frames);
    EXPECT_FALSE(fs::exists(indexOf(name)));
}

// The run loaded in memory by a load that keeps no index, to compare with.
inline Expected loadKeepingNothing(const std::string& name)
{
    KeptIndex::setWanted(false);
    Expected e = loadInMemory(name);
    KeptIndex::setWanted(true);
    return e;
}
