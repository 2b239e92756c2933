#pragma once

#include "data/StableArray.h"

#include <cstdint>
#include <string>
#include <vector>

// Where one frame's text lies in the (inflated) file: from its header line to
// the end of its last particle line.
struct FrameSpan {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    // Which file of a run of several holds it (a dump pattern); 0 otherwise.
    std::uint32_t file = 0;
};

// A place in a gzip file where inflating can start again: a deflate block
// boundary. The block's first bits start `bits` bits from the end of the byte
// before `in` (at `in` itself when `bits` is 0); `window` is the output before
// `out`, at most 32 KB, that the block may refer back to. `check` is the
// CRC-32 of `out` (8 bytes, little-endian), the window and the first 4096
// bytes of output after `out` (fewer where the stream ends), so that a point
// that no longer resumes to the same text is known.
struct AccessPoint {
    std::uint64_t out = 0;
    std::uint64_t in = 0;
    int bits = 0;
    std::uint32_t check = 0;
    std::vector<unsigned char> window;
};

// What identifies the file an index was made of; a file whose size or time
// differ is another file.
struct FileIdentity {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileIdentity&) const = default;
};

// One file of a run and its identity when the run was indexed.
struct IndexedFile {
    std::string name;
    FileIdentity identity;
};

// The identity of the file now; false when it cannot be looked at.
bool fileIdentity(const std::string& name, FileIdentity& identity);
bool fileIdentity(int fd, FileIdentity& identity);

// Every frame's span in a run's file, appended by the load as frames become
// whole; other threads may read the spans below frames() without a lock. A
// gzip run also has access points in the order of `out`, appended by the
// load's inflating thread and read by others as the spans are.
struct FrameIndex {
    std::string fileName;
    FileIdentity identity;
    int particles = 0;
    bool quaternions = true;  // 13 columns (else 12)

    int frames() const { return static_cast<int>(spans.size()); }
    StableArray<FrameSpan, 1024> spans;
    StableArray<AccessPoint, 256> accessPoints;
};
