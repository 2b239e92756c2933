#pragma once

#include "data/DumpFormat.h"
#include "data/DumpFrameSource.h"
#include "data/DumpStore.h"
#include "data/FramePipe.h"
#include "data/GzParticleDataReader.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Reads LAMMPS and LIGGGHTS text dumps, plain or gzip (zlib tells them apart
// by content), from one file or from the files a "*" pattern names, into a
// ParticleSystem whose particles may come and go. Atoms are matched by id
// across frames; a dump without ids keeps them in the order written. A run
// over the memory budget streams when its files are all plain or all gzip;
// each gzip file records its own access points.
class DumpReader : public GzParticleDataReader {
public:
    std::uint64_t progressBytes() const override;
    std::uint64_t progressSize() const override;
    // Longest line read; a longer one ends the load with a message.
    static constexpr std::size_t kDumpLineLimit = 4095;

    explicit DumpReader(DataLock& lock) : GzParticleDataReader(lock) { bodyFrameRates = false; }
    ~DumpReader() override;

    bool parseDataFile(ParticleSystem& system, const std::string& name) override;
    // The last fresh load's index, when its run could stream.
    std::shared_ptr<const DumpIndex> dumpIndex() const { return index_; }

    // Seconds per timestep: frame times become seconds. 0 keeps the
    // timestep numbers as the frame times.
    double timestepSize = 0;

protected:
    std::size_t lineLimit() const override { return kDumpLineLimit; }
    bool runStreams() const override { return streams_.load(std::memory_order_acquire); }
    bool canKeepIndex() const override { return index_ != nullptr; }
    std::string whyNoIndexKept() const override { return noIndexWhy_; }

private:
    using Pipe = FramePipeOf<DumpFrame>;
    enum class FileResult { Done, NotDump, Failed, Stopped };

    // What the headers of the frame being read said so far.
    struct Header {
        std::int64_t timestep = 0;
        std::int64_t atoms = -1;
        bool timestepSeen = false;
        DumpBox box;
    };

    bool readFiles(ParticleSystem& system, const std::vector<std::string>& files, DumpStore& store);
    void noteSkipped(const std::vector<std::string>& files);
    bool pointsOfEarlierFiles();
    double frameTime(std::int64_t timestep) const;
    void startIndex(const std::vector<std::string>& files);
    // The kept index (DumpKeptIndex.cpp), as a load of our own format uses it.
    KeptOutcome openFromKeptDump(ParticleSystem& system, const std::string& name, const std::vector<std::string>& files,
                                 DumpStore& store);
    void keepDumpIndex(ParticleSystem& system, const std::string& name);
    void indexGzipFiles(DumpIndex& index);
    void projectPoints(int atoms);
    bool indexFrame(std::string_view names, const DumpColumns& columns, const Header& header, int atoms);
    FileResult readFile(const std::string& file, Pipe& pipe, const std::function<bool(DumpFrame*)>& publish);
    FileResult readItem(const std::string& file, Header& header, Pipe& pipe,
                        const std::function<bool(DumpFrame*)>& publish);
    bool readNumberLine(const std::string& what, const Header& header, std::int64_t& value);
    bool readBox(std::string_view item, Header& header);
    FileResult readAtoms(std::string_view names, const Header& header, Pipe& pipe,
                         const std::function<bool(DumpFrame*)>& publish);
    bool readAtomLines(const DumpColumns& columns, const Header& header, DumpFrame& frame);
    int gatherAtomLines(const Header& header, int first, int count, std::string& problem);
    int parseAtomRange(const DumpColumns& columns, const Header& header, int base, int first, int last,
                       DumpFrame& frame, std::string& error) const;
    bool parseGathered(const DumpColumns& columns, const Header& header, int first, int last, DumpFrame& frame);
    bool parseAtom(std::string_view text, const DumpColumns& columns, const Header& header, int k, DumpFrame& frame,
                   std::string& error) const;
    bool parseFailure(std::string text);
    FileResult failedWith(std::string text);
    std::string where(const Header& header) const;

    std::string file_;           // the file being read, for messages
    std::string parseError_;     // why reading stopped, when it did
    bool storeFailed_ = false;   // the storing thread could not store a frame
    std::vector<bool> skipped_;  // per file of the run: not a dump
    bool afterAtoms_ = false;    // the last section read was an atoms block
    // A batch of the frame's atom lines, end to end, and where each starts.
    std::vector<char> atomText_;
    std::vector<std::size_t> atomStarts_;
    // A fresh load's frames, while it can stream; the file being read and
    // where its frame's atom lines lie.
    std::shared_ptr<DumpIndex> index_;
    std::uint32_t fileNumber_ = 0;
    FrameSpan atomSpan_;
    std::string columnNames_;  // of the columns the last entry shares
    std::shared_ptr<const DumpColumns> columns_;
    // A gzip run's access points, one index per file, and its compressed size.
    std::vector<std::shared_ptr<FrameIndex>> filePoints_;
    std::string noIndexWhy_;                     // when a fresh load has no index
    bool pointsBackfilled_ = false;              // the files read before the run streamed have theirs
    std::atomic<std::uint64_t> filesBefore_{0};  // bytes of the files read whole
    std::atomic<std::uint64_t> filesTotal_{0};   // bytes of all the files
    std::uint64_t runBytes_ = 0;
    std::atomic<bool> streams_{false};  // the store streams
};
