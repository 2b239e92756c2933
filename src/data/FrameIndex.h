#pragma once

#include "data/StableArray.h"

#include <cstdint>
#include <string>

// Where one frame's text lies in the (inflated) file: from its header line to
// the end of its last particle line.
struct FrameSpan {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    // Which file of a run of several holds it (a dump pattern); 0 otherwise.
    std::uint32_t file = 0;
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
// whole; other threads may read the spans below frames() without a lock.
struct FrameIndex {
    std::string fileName;
    FileIdentity identity;
    int particles = 0;
    bool quaternions = true;  // 13 columns (else 12)

    int frames() const { return static_cast<int>(spans.size()); }
    StableArray<FrameSpan, 1024> spans;
};
