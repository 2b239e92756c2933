// The sections of a dump run's kept index (see KeptIndex.h).

#include "data/DumpFrameSource.h"
#include "data/KeptIndex.h"
#include "data/KeptIndexBytes.h"

#include <climits>
#include <cmath>
#include <unordered_set>

using namespace KeptIndexBytes;

namespace {

// File, start, end, count, timestep, layout and nine box values: 108 bytes. It must match what
// entrySection() puts, as readEntries() tells the number of entries from it.
constexpr std::size_t kEntryBytes = 4 + 8 + 8 + 4 + 8 + 4 + 9 * 8;
// Id, type and radius, 16 bytes, as particleSection() puts them.
constexpr std::size_t kParticleBytes = 8 + 4 + 4;

// The counts the other sections are checked against, with the gzip flag and the particle spacing.
// readDump() takes the fields in this same order.
std::string dumpSection(const KeptRun& run)
{
    const DumpIndex& index = *run.dump->index;
    Out o;
    o.put(std::uint32_t(run.dump->ids.size()));
    o.put(std::uint32_t(index.frames()));
    o.put(std::uint32_t(index.files->size()));
    o.put(std::uint8_t(run.gzip ? 1 : 0));
    o.put(run.particleSpacing);
    return o.bytes;
}

std::string fileSection(const KeptDump& dump)
{
    Out o;
    // The skipped list may be shorter than the files; a file past its end is written as not
    // skipped. Each name follows its length, which is how readFiles() finds where it stops.
    for (std::size_t f = 0; f < dump.index->files->size(); ++f) {
        const IndexedFile& file = (*dump.index->files)[f];
        o.put(file.identity.size);
        o.put(file.identity.modifiedNs);
        o.put(std::uint8_t(f < dump.skipped.size() && dump.skipped[f] ? 1 : 0));
        o.put(std::uint32_t(file.name.size()));
        o.bytes += file.name;
    }
    return o.bytes;
}

// The layouts in the order entries first use them, and each entry's.
std::vector<const DumpColumns*> layoutsOf(const DumpIndex& index, std::vector<std::uint32_t>& used)
{
    // Layouts are told apart by address, and only from the one before: frames using A, A, B, A
    // give the layouts A, B, A and the numbers 0, 0, 1, 2. A layout that returns is thus written
    // again, which costs space but still reads back right. `used` is appended to, so it must come
    // in empty.
    std::vector<const DumpColumns*> layouts;
    for (int f = 0; f < index.frames(); ++f) {
        const DumpColumns* columns = index.entries[static_cast<std::size_t>(f)].columns.get();
        if (layouts.empty() || layouts.back() != columns)
            layouts.push_back(columns);
        used.push_back(static_cast<std::uint32_t>(layouts.size() - 1));
    }
    return layouts;
}

// Only the text of the column names is kept; readLayouts() works out the mapping from it again.
std::string columnSection(const std::vector<const DumpColumns*>& layouts)
{
    Out o;
    o.put(std::uint32_t(layouts.size()));
    for (const DumpColumns* columns : layouts) {
        o.put(std::uint32_t(columns->names.size()));
        o.bytes += columns->names;
    }
    return o.bytes;
}

std::string entrySection(const DumpIndex& index, const std::vector<std::uint32_t>& layout)
{
    Out o;
    for (int f = 0; f < index.frames(); ++f) {
        const DumpFrameEntry& e = index.entries[static_cast<std::size_t>(f)];
        o.put(e.atoms.file);
        o.put(e.atoms.start);
        o.put(e.atoms.end);
        o.put(std::uint32_t(e.count));
        o.put(e.timestep);
        o.put(layout[static_cast<std::size_t>(f)]);
        // readEntries() fills the box in this order, so the two lists must change together.
        for (double v : {e.box.low[0], e.box.low[1], e.box.low[2], e.box.high[0], e.box.high[1], e.box.high[2],
                         e.box.xy, e.box.xz, e.box.yz})
            o.put(v);
    }
    return o.bytes;
}

std::string particleSection(const KeptDump& dump)
{
    Out o;
    for (std::size_t i = 0; i < dump.ids.size(); ++i) {
        o.put(dump.ids[i]);
        o.put(std::int32_t(dump.types[i]));
        o.put(dump.radii[i]);
    }
    return o.bytes;
}

// Neither names nor a count are written: the points stand in the order of the run's files, and
// readPointsPerFile() walks the file section's list to match them. Needs gzipFiles to be set, so
// it is called for a gzip run only.
std::string pointsPerFile(const DumpIndex& index)
{
    Out o;
    for (const auto& file : *index.gzipFiles)
        putPoints(o, *file);
    return o.bytes;
}

// Counts held back until the other sections are checked against them.
struct DumpFacts {
    std::uint32_t particles = 0;
    std::uint32_t frames = 0;
    std::uint32_t files = 0;
};

bool readDump(std::string_view payload, DumpFacts& facts, KeptRun& run)
{
    In in{payload};
    facts.particles = in.get<std::uint32_t>();
    facts.frames = in.get<std::uint32_t>();
    facts.files = in.get<std::uint32_t>();
    const std::uint8_t gzip = in.get<std::uint8_t>();
    run.particleSpacing = in.get<double>();
    run.gzip = gzip == 1;
    // Bytes left over are refused as well as missing ones. Particles and frames must fit an int,
    // which is what entry counts and frame numbers are held in later.
    return in.ok && in.at == payload.size() && gzip <= 1 && facts.particles > 0 && facts.particles <= INT_MAX &&
        facts.frames > 0 && facts.frames <= INT_MAX && facts.files > 0;
}

bool readFiles(std::string_view payload, const DumpFacts& facts, KeptDump& dump)
{
    auto files = std::make_shared<std::vector<IndexedFile>>();
    In in{payload};
    // Nothing is reserved from the claimed number of files, so a count too large just runs into
    // the end of the payload and fails.
    for (std::uint32_t f = 0; f < facts.files && in.ok; ++f) {
        IndexedFile file;
        file.identity.size = in.get<std::uint64_t>();
        file.identity.modifiedNs = in.get<std::int64_t>();
        const std::uint8_t skipped = in.get<std::uint8_t>();
        const std::uint32_t length = in.get<std::uint32_t>();
        file.name = std::string(in.take(length));
        // The length is tested before the first character is looked at, so an empty name is
        // refused without reading it. Names must be absolute paths.
        if (!in.ok || skipped > 1 || length == 0 || length >= PATH_MAX || file.name[0] != '/')
            return false;
        dump.skipped.push_back(skipped == 1);
        files->push_back(std::move(file));
    }
    dump.index->files = std::move(files);
    return in.ok && in.at == payload.size();
}

bool readLayouts(std::string_view payload, std::vector<std::shared_ptr<const DumpColumns>>& layouts)
{
    In in{payload};
    const std::uint32_t count = in.get<std::uint32_t>();
    for (std::uint32_t c = 0; c < count && in.ok; ++c) {
        // The length is read first, then that many bytes of names. Names that mapDumpColumns()
        // refuses make the whole section unsound.
        const std::string_view names = in.take(in.get<std::uint32_t>());
        auto columns = std::make_shared<DumpColumns>();
        std::string error;
        if (!in.ok || !mapDumpColumns(names, *columns, error))
            return false;
        layouts.push_back(std::move(columns));
    }
    // At least one layout is needed, because there is at least one frame and each entry must name
    // a layout.
    return in.ok && in.at == payload.size() && !layouts.empty();
}

// The end of a file's text: its size, or as much as gzip can inflate it to.
std::uint64_t textEnd(const IndexedFile& file, bool gzip)
{
    return gzip ? file.identity.size * kMostInflation : file.identity.size;
}

// Entries in the order of the files and of each file's text, each within
// its file and long enough for a line per atom (so that a lying count
// allocates nothing big).
bool readEntries(std::string_view payload, const DumpFacts& facts,
                 const std::vector<std::shared_ptr<const DumpColumns>>& layouts, KeptRun& run)
{
    DumpIndex& index = *run.dump->index;
    // Dividing avoids a product that could overflow. Three frames need 324 bytes; 325 gives the
    // right quotient but leaves a remainder and is refused. With the size settled here, the reads
    // below cannot run short.
    if (payload.size() / kEntryBytes != facts.frames || payload.size() % kEntryBytes != 0)
        return false;
    In in{payload};
    std::uint32_t lastFile = 0;
    std::uint64_t lastEnd = 0;
    for (std::uint32_t f = 0; f < facts.frames; ++f) {
        DumpFrameEntry e;
        e.atoms.file = in.get<std::uint32_t>();
        e.atoms.start = in.get<std::uint64_t>();
        e.atoms.end = in.get<std::uint64_t>();
        const std::uint32_t count = in.get<std::uint32_t>();
        e.timestep = in.get<std::int64_t>();
        const std::uint32_t layout = in.get<std::uint32_t>();
        for (double* v : {&e.box.low[0], &e.box.low[1], &e.box.low[2], &e.box.high[0], &e.box.high[1], &e.box.high[2],
                          &e.box.xy, &e.box.xz, &e.box.yz})
            *v = in.get<double>();
        bool finite = true;
        for (double v : {e.box.low[0], e.box.low[1], e.box.low[2], e.box.high[0], e.box.high[1], e.box.high[2],
                         e.box.xy, e.box.xz, e.box.yz})
            finite = finite && std::isfinite(v);
        // A timestep becomes a time in double: beyond 2^53 it is no longer itself.
        const bool timed = e.timestep >= -(std::int64_t(1) << 53) && e.timestep <= (std::int64_t(1) << 53);
        // The file number is tested before it is used to look up the file, so readFiles() must
        // have run. An atom line takes a character and a newline, and the last newline may be
        // missing: 3 atoms need 5 bytes, and 5 + 1 just reaches 2 * 3. Text ranges may not overlap
        // or go back within a file, but a frame without atoms is exempt from both tests.
        if (!finite || !timed || e.atoms.file >= facts.files || layout >= layouts.size() || count > facts.particles ||
            e.atoms.end < e.atoms.start || e.atoms.end > textEnd((*index.files)[e.atoms.file], run.gzip) ||
            (count > 0 && e.atoms.end - e.atoms.start + 1 < 2 * std::uint64_t(count)) || e.atoms.file < lastFile ||
            (e.atoms.file == lastFile && count > 0 && e.atoms.start < lastEnd))
            return false;
        // The count is at most the number of particles, which readDump() held to INT_MAX.
        e.count = static_cast<int>(count);
        e.columns = layouts[layout];
        if (!index.entries.push_back(e))
            return false;
        // In a new file the order of text starts again from 0, which has to be seen before
        // lastFile moves on. A frame without atoms leaves the end as it was: after atoms at 100 to
        // 200 and an empty frame, the next atoms in that file must still start at 200 or later.
        lastEnd = e.atoms.file == lastFile ? lastEnd : 0;
        lastFile = e.atoms.file;
        lastEnd = count > 0 ? e.atoms.end : lastEnd;
    }
    return true;
}

// Ids told apart, radii as a parse leaves them, and room for every frame's atoms.
bool readParticles(std::string_view payload, const DumpFacts& facts, KeptRun& run)
{
    KeptDump& dump = *run.dump;
    // The payload has to hold exactly the promised particles, so the arrays below grow no larger
    // than the bytes really there.
    if (payload.size() / kParticleBytes != facts.particles || payload.size() % kParticleBytes != 0)
        return false;
    In in{payload};
    std::unordered_set<std::int64_t> seen;
    for (std::uint32_t i = 0; i < facts.particles; ++i) {
        dump.ids.push_back(in.get<std::int64_t>());
        dump.types.push_back(in.get<std::int32_t>());
        dump.radii.push_back(in.get<float>());
        // insert() reports false for an id seen before, which refuses duplicates. The finite test
        // also catches NaN, which would pass the comparison with 0; a radius of 0 is allowed.
        if (!seen.insert(dump.ids.back()).second || !std::isfinite(dump.radii.back()) || dump.radii.back() < 0)
            return false;
    }
    return in.ok;
}

bool readPointsPerFile(std::string_view payload, KeptDump& dump)
{
    auto gzipFiles = std::make_shared<GzipFiles>();
    In in{payload};
    // Each file gets an index of its own holding just its name, identity and points, one for every
    // file in order, so a file number in an entry picks the matching points.
    for (const IndexedFile& file : *dump.index->files) {
        auto points = std::make_shared<FrameIndex>();
        points->fileName = file.name;
        points->identity = file.identity;
        if (!getPoints(in, *points, textEnd(file, true)))
            return false;
        gzipFiles->push_back(std::move(points));
    }
    dump.index->gzipFiles = std::move(gzipFiles);
    return in.at == payload.size();
}

struct Part {
    const char* tag;
    const char* unsound;  // why, when it is
    // Null while the section has not been found; only the access points may stay that way.
    const Section* section = nullptr;
};

}  // namespace

void encodeDumpSections(const KeptRun& run, Out& o)
{
    const DumpIndex& index = *run.dump->index;
    std::vector<std::uint32_t> layout;
    // Fills `layout` as well, so it has to run before the entries are written.
    const std::vector<const DumpColumns*> layouts = layoutsOf(index, layout);
    o.section("DUMP", dumpSection(run));
    o.section("FILE", fileSection(*run.dump));
    o.section("COLS", columnSection(layouts));
    o.section("ENTR", entrySection(index, layout));
    o.section("PART", particleSection(*run.dump));
    if (run.gzip)
        o.section("GZPF", pointsPerFile(index));
}

// Checks and rebuilds the dump part of a run, and on failure puts the reason in `why`. The
// sections are read in order because each reader relies on earlier ones: entries need the counts,
// files and layouts, and access points need the file names. A failure leaves run.dump partly
// filled, so a caller must not use the run after false.
bool decodeDumpSections(const std::vector<Section>& sections, KeptRun& run, std::string& why)
{
    Part parts[] = {{"DUMP", "its run section is unsound"},   {"FILE", "its files are unsound"},
                    {"COLS", "its atom columns are unsound"}, {"ENTR", "its frame entries are unsound"},
                    {"PART", "its particles are unsound"},    {"GZPF", "its access points are unsound"}};
    for (Part& p : parts)
        p.section = find(sections, p.tag);
    // Whether access points belong here is known only once the gzip flag is read, so their absence
    // is judged at the end. The tag is compared as text, not by address.
    for (const Part& p : parts)
        if (!p.section && (p.tag != std::string_view("GZPF"))) {
            why = "a section is missing";
            return false;
        }
    run.dump = std::make_shared<KeptDump>();
    run.dump->index = std::make_shared<DumpIndex>();
    DumpFacts facts;
    std::vector<std::shared_ptr<const DumpColumns>> layouts;
    // Returns false so that each failed step can set its reason and leave in one statement.
    auto unsound = [&](const Part& p) {
        why = p.unsound;
        return false;
    };
    if (!readDump(parts[0].section->payload, facts, run))
        return unsound(parts[0]);
    if (!readFiles(parts[1].section->payload, facts, *run.dump))
        return unsound(parts[1]);
    if (!readLayouts(parts[2].section->payload, layouts))
        return unsound(parts[2]);
    if (!readEntries(parts[3].section->payload, facts, layouts, run))
        return unsound(parts[3]);
    if (!readParticles(parts[4].section->payload, facts, run))
        return unsound(parts[4]);
    // The flag and the section must agree both ways: a gzip run without access points is refused,
    // and so is a plain run that has them.
    if (run.gzip != (parts[5].section != nullptr) ||
        (run.gzip && !readPointsPerFile(parts[5].section->payload, *run.dump)))
        return unsound(parts[5]);
    return true;
}
