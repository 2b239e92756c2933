#pragma once

#include "data/DumpFormat.h"
#include "data/FrameIndex.h"
#include "data/FrameSource.h"
#include "data/GzipRandomAccess.h"
#include "data/StableArray.h"
#include "data/TextBytes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class DumpIdMap;

// Where one frame of a dump lies and how its atom lines read.
struct DumpFrameEntry {
    FrameSpan atoms;  // from its first atom line to the end of its last
    int count = 0;    // atom lines
    std::int64_t timestep = 0;
    std::shared_ptr<const DumpColumns> columns;
    DumpBox box;  // what scaled positions are scaled to
};

// Every frame of a dump run, appended by the load as frames are parsed;
// other threads may read the entries below frames() without a lock.
struct DumpIndex {
    // The run's files, fixed before the first frame; entries' `atoms.file`
    // index them.
    std::shared_ptr<const std::vector<IndexedFile>> files;
    // Reads their text (a plain file's, or an inflated one's).
    std::shared_ptr<const TextBytes> bytes;
    // A gzip run's files with their access points, which the load records.
    std::shared_ptr<const GzipFiles> gzipFiles;
    StableArray<DumpFrameEntry, 1024> entries;
    // The run's absolute name as loaded (a pattern, for several files).
    std::string runName;

    int frames() const { return static_cast<int>(entries.size()); }
    // Sets `bytes` for the files: gzip ones (gzipFiles set) through their
    // access points, plain ones as they are.
    void readTextOfFiles();
};

// Whether the atom lines of the frame's entry read as it says (as many, each
// an atom of one of these ids); false with the reason.
bool dumpEntryReads(const DumpIndex& index, int frame, const std::unordered_set<std::int64_t>& ids, std::string& error);

// Frames of a dump run read back by their entries in the index: the atom
// lines are parsed as the load parses them and put in the columns the load
// gave their ids. A file whose size or time changed since it was indexed is
// not read.
class DumpFrameSource : public FrameSource {
public:
    DumpFrameSource(std::shared_ptr<const DumpIndex> index, std::shared_ptr<const DumpIdMap> ids);

    bool read(int frame, const FrameArrays& into, std::string& error) override;
    std::unique_ptr<FrameSource> another() const override;

private:
    bool parseAtoms(int frame, const FrameArrays& into, std::string& error);
    bool storeAtom(std::string_view line, const DumpFrameEntry& entry, int k, const FrameArrays& into);

    std::shared_ptr<const DumpIndex> index_;
    std::shared_ptr<const DumpIdMap> ids_;
    std::unique_ptr<TextBytes> bytes_;
    std::vector<char> text_;
};
