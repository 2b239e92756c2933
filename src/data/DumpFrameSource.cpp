/*
 * Reads single frames of an indexed dump run back from the run's text. A read checks that the file
 * is still the one indexed, clears the caller's arrays, then walks the frame's byte span piece by
 * piece, parsing each atom line and storing it in the column that its id maps to. The same walk,
 * without storing, tests whether an index entry still fits its text. Sources share the index and
 * the id map, but each has its own byte reader and text buffer.
 */
#include "data/DumpFrameSource.h"

#include "data/DumpReader.h"
#include "data/DumpStore.h"
#include "data/KeptIndex.h"
#include "data/ParticleDataReader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <shared_mutex>

namespace {
// Text read at a time: whole lines of it are parsed, the rest waits for more.
constexpr std::size_t kPiece = std::size_t(1) << 20;
}  // namespace

void DumpIndex::readTextOfFiles()
{
    if (gzipFiles)
        bytes = std::make_shared<GzipRandomAccess>(gzipFiles);
    else
        bytes = std::make_shared<PlainFileBytes>(files);
}

// Uses index_, not the moved-from parameter, which works because index_ is declared before bytes_.
// The index needs its `bytes` set by readTextOfFiles() before a source is made.
DumpFrameSource::DumpFrameSource(std::shared_ptr<const DumpIndex> index, std::shared_ptr<const DumpIdMap> ids)
    : index_(std::move(index)), ids_(std::move(ids)), bytes_(index_->bytes->another())
{
}

std::unique_ptr<FrameSource> DumpFrameSource::another() const
{
    return std::make_unique<DumpFrameSource>(index_, ids_);
}

bool DumpFrameSource::read(int frame, const FrameArrays& into, std::string& error)
{
    if (frame < 0 || frame >= index_->frames()) {
        error = "Frame " + std::to_string(frame + 1) + " of the run was never indexed";
        return false;
    }
    const DumpFrameEntry& entry = index_->entries[static_cast<std::size_t>(frame)];
    const IndexedFile& file = (*index_->files)[entry.atoms.file];
    std::string quoted = "\"";
    quoted += std::filesystem::path(file.name).filename().string();
    quoted += '"';
    FileIdentity now;
    // The entry holds byte offsets, which mean nothing once the file's content has moved, so this
    // comes before any text is read.
    if (!fileIdentity(file.name, now) || !(now == file.identity)) {
        error = quoted + " changed on disk after it was loaded (its size or time differ); load it again";
        return false;
    }
    // storeAtom() takes a column already marked present for a repeated id, so marks left by an
    // earlier frame must go first.
    clearFrame(into);
    std::shared_lock<std::shared_mutex> reading(ids_->mutex);
    if (!parseAtoms(frame, into, error)) {
        // An empty error means the text was read but did not match its entry. Only then is the
        // kept index forgotten; a failed read keeps its own message.
        if (error.empty()) {
            error =
                "Timestep " + std::to_string(entry.timestep) + " of " + quoted + " no longer reads as it was indexed";
            KeptIndex::forget(index_->runName);
        }
        return false;
    }
    orientFrame(into, 0, std::min(ids_->size(), static_cast<int>(into.capacity)), false);
    return true;
}

// Calls `line` on each atom line of the entry's span as the load reads them,
// until it returns false; false when the text cannot be read (error says why).
bool forEachAtomLine(TextBytes& bytes, const DumpFrameEntry& entry, std::vector<char>& text,
                     const std::function<bool(std::string_view)>& line, std::string& error)
{
    const FrameSpan& span = entry.atoms;
    if (span.end < span.start)
        return true;
    text.resize(kPiece);
    std::uint64_t at = span.start;
    std::size_t held = 0;
    bool going = true;
    // Once a line is refused, the remaining lines of the piece are passed over without calling
    // `line` again.
    auto each = [&](std::string_view atom) { going = going && line(atom); };
    while (going) {
        // Fills the room behind the unfinished line carried over: with 40 bytes held, at most
        // 1048536 more are read, and never past the span's end.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece - held, span.end - at));
        if (!bytes.read(span.file, at, text.data() + held, n, error))
            return false;
        at += n;
        held += n;
        // The span stops before the last line's newline, so the final piece must count its unended
        // tail as a whole line.
        const bool last = at == span.end;
        const std::size_t used =
            forEachWholeLine(std::string_view(text.data(), held), last, DumpReader::kDumpLineLimit, each);
        if (last)
            break;
        // The cut line moves to the front to be completed by the next read; source and target may
        // overlap, hence memmove.
        std::memmove(text.data(), text.data() + used, held - used);
        held -= used;
    }
    return true;
}

// False with an empty `error` when the text is not what the load found.
bool DumpFrameSource::parseAtoms(int frame, const FrameArrays& into, std::string& error)
{
    const DumpFrameEntry& entry = index_->entries[static_cast<std::size_t>(frame)];
    if (entry.atoms.end < entry.atoms.start)
        return false;
    int k = 0;
    auto parseLine = [&](std::string_view line) {
        const bool ok = k < entry.count && storeAtom(line, entry, k, into);
        ++k;
        return ok;
    };
    bool whole = true;
    if (!forEachAtomLine(
            *bytes_, entry, text_, [&](std::string_view line) { return whole = parseLine(line); }, error))
        return false;
    // Both tests are needed: with a count of 3, a bad third line still leaves k at 3, and a
    // missing one leaves `whole` true.
    return whole && k == entry.count;
}

bool dumpEntryReads(const DumpIndex& index, int frame, const std::unordered_set<std::int64_t>& ids, std::string& error)
{
    const DumpFrameEntry& entry = index.entries[static_cast<std::size_t>(frame)];
    std::unique_ptr<TextBytes> bytes = index.bytes->another();
    std::vector<char> text;
    int k = 0;
    bool sound = true;
    auto check = [&](std::string_view line) {
        float row[kDumpRowWidth];
        std::int64_t id = 0;
        sound = k < entry.count && parseDumpAtom(line, *entry.columns, entry.box, k, row, id) == DumpAtomFault::None &&
            ids.count(id) == 1;
        ++k;
        return sound;
    };
    if (!forEachAtomLine(*bytes, entry, text, check, error))
        return false;
    if (sound && k == entry.count)
        return true;
    error = "timestep " + std::to_string(entry.timestep) + " does not read as it says";
    return false;
}

bool DumpFrameSource::storeAtom(std::string_view line, const DumpFrameEntry& entry, int k, const FrameArrays& into)
{
    float row[kDumpRowWidth];
    std::int64_t id = 0;
    if (parseDumpAtom(line, *entry.columns, entry.box, k, row, id) != DumpAtomFault::None)
        return false;
    // Refuses an id the load never gave a column, a column beyond the caller's arrays, and an id
    // already stored in this frame.
    const int column = ids_->find(id);
    if (column < 0 || static_cast<std::size_t>(column) >= into.capacity || into.present[column])
        return false;
    storeDumpRow(into, column, row);
    return true;
}
