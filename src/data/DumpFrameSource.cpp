#include "data/DumpFrameSource.h"

#include "data/DumpReader.h"
#include "data/DumpStore.h"
#include "data/ParticleDataReader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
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
    if (!fileIdentity(file.name, now) || !(now == file.identity)) {
        error = quoted + " changed on disk after it was loaded (its size or time differ); load it again";
        return false;
    }
    clearFrame(into);
    std::shared_lock<std::shared_mutex> reading(ids_->mutex);
    if (!parseAtoms(frame, into, error)) {
        if (error.empty())
            error =
                "Timestep " + std::to_string(entry.timestep) + " of " + quoted + " no longer reads as it was indexed";
        return false;
    }
    orientFrame(into, 0, std::min(ids_->size(), static_cast<int>(into.capacity)), false);
    return true;
}

// False with an empty `error` when the text is not what the load found.
bool DumpFrameSource::parseAtoms(int frame, const FrameArrays& into, std::string& error)
{
    const DumpFrameEntry& entry = index_->entries[static_cast<std::size_t>(frame)];
    const FrameSpan& span = entry.atoms;
    if (span.end < span.start)
        return false;
    text_.resize(kPiece);
    std::uint64_t at = span.start;
    std::size_t held = 0;
    int k = 0;
    bool ok = true;
    auto parseLine = [&](std::string_view line) {
        ok = ok && k < entry.count && storeAtom(line, entry, k, into);
        ++k;
    };
    while (ok) {
        const std::size_t bytes = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece - held, span.end - at));
        if (!bytes_->read(span.file, at, text_.data() + held, bytes, error))
            return false;
        at += bytes;
        held += bytes;
        const bool last = at == span.end;
        const std::size_t used =
            forEachWholeLine(std::string_view(text_.data(), held), last, DumpReader::kDumpLineLimit, parseLine);
        if (last)
            break;
        std::memmove(text_.data(), text_.data() + used, held - used);
        held -= used;
    }
    return ok && k == entry.count;
}

bool DumpFrameSource::storeAtom(std::string_view line, const DumpFrameEntry& entry, int k, const FrameArrays& into)
{
    float row[kDumpRowWidth];
    std::int64_t id = 0;
    if (parseDumpAtom(line, *entry.columns, entry.box, k, row, id) != DumpAtomFault::None)
        return false;
    const int column = ids_->find(id);
    if (column < 0 || static_cast<std::size_t>(column) >= into.capacity || into.present[column])
        return false;
    storeDumpRow(into, column, row);
    return true;
}
