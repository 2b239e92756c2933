/*
 * Turns what one load of a run file learned into a checksummed binary file in the user's cache
 * folder, and turns that file back into a KeptRun for a later load. On the way out, write() checks
 * the folder, encode() lays out a header and tagged sections, and the bytes go through a temporary
 * file that is renamed into place. On the way in, read() finds the path by hashing the name,
 * checks who could have written the file, decodes it, then compares the recorded name and identity
 * with the current ones. The only state shared between calls is the flag behind wanted(); read,
 * write and forget do not consult it, so that is left to the caller.
 */
#include "data/KeptIndex.h"

#include "data/KeptIndexBytes.h"
#include "data/SafeFile.h"
#include "data/WriteAll.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace KeptIndexBytes;

// Relaxed order is enough because the flag stands alone: no other data is published through it.
std::atomic<bool> keep{false};

constexpr char kMagic[8] = {'G', 'R', 'N', 'X', 'I', 'D', 'X', '\n'};

// The quaternion flag is stored as a column count, 13 with quaternions and 12 without, and
// readRun() turns it back. Field order here must match the order of reads there.
std::string runSection(const KeptRun& run)
{
    Out o;
    o.put(std::uint32_t(run.index->particles));
    o.put(std::uint32_t(run.index->frames()));
    o.put(std::uint8_t(run.index->quaternions ? 13 : 12));
    o.put(run.particleSpacing);
    return o.bytes;
}

std::string maximaSection(const KeptRun& run)
{
    Out o;
    o.put(run.maxPosition);
    o.put(run.maxVelocity);
    o.put(run.maxRotVelocity);
    return o.bytes;
}

// Each frame takes 16 bytes, start then end, with no count in front: readSpans() checks the
// payload's size against the frame count of the run section.
std::string spanSection(const FrameIndex& index)
{
    Out o;
    for (int f = 0; f < index.frames(); ++f) {
        o.put(index.spans[static_cast<std::size_t>(f)].start);
        o.put(index.spans[static_cast<std::size_t>(f)].end);
    }
    return o.bytes;
}

std::string timeSection(const KeptRun& run)
{
    Out o;
    for (double t : run.times)
        o.put(t);
    return o.bytes;
}

// The text's length goes first because getPoints() needs it to check the points that follow.
std::string pointSection(const KeptRun& run)
{
    Out o;
    o.put(run.textLength);
    putPoints(o, *run.index);
    return o.bytes;
}

// Fills the index's identity and name, which later steps rely on: readPoints() and readSpans()
// bound their offsets by identity.size, and KeptIndex::read() compares both with the file at hand.
bool readHeader(In& in, KeptRun& run, std::string& why)
{
    if (in.take(sizeof kMagic) != std::string_view(kMagic, sizeof kMagic)) {
        why = "not an index file";
        return false;
    }
    // The version is judged before the checksum, so an index of another version is reported as
    // that and not as damage.
    const std::uint32_t version = in.get<std::uint32_t>();
    if (in.ok && version != KeptIndex::kVersion) {
        why =
            "version " + std::to_string(version) + " (this program reads " + std::to_string(KeptIndex::kVersion) + ")";
        return false;
    }
    FrameIndex& index = *run.index;
    index.identity.size = in.get<std::uint64_t>();
    index.identity.modifiedNs = in.get<std::int64_t>();
    const std::uint32_t length = in.get<std::uint32_t>();
    // Checked before the name is taken, so a wild length gets its own reason; PATH_MAX itself is
    // already too long.
    if (in.ok && (length == 0 || length >= PATH_MAX)) {
        why = "no file name in its header";
        return false;
    }
    index.fileName = std::string(in.take(length));
    if (!in.crcMatches(0)) {
        why = in.ok ? "its header does not match its checksum" : "cut short";
        return false;
    }
    return true;
}

// Particles, frames and columns, held back until the other sections are
// checked against them.
struct RunFacts {
    // Zero is refused by readRun(), so these defaults never pass for a run that was read.
    std::uint32_t particles = 0;
    std::uint32_t frames = 0;
    std::uint8_t columns = 0;
};

bool readRun(std::string_view payload, RunFacts& facts, KeptRun& run, std::string& why)
{
    In in{payload};
    facts.particles = in.get<std::uint32_t>();
    facts.frames = in.get<std::uint32_t>();
    facts.columns = in.get<std::uint8_t>();
    run.particleSpacing = in.get<double>();
    // Requiring the cursor at the payload's end refuses extra bytes as well as missing ones. The
    // INT_MAX limits keep the later conversion to int from changing the value.
    if (!in.ok || in.at != payload.size() || facts.particles == 0 || facts.particles > INT_MAX || facts.frames == 0 ||
        facts.frames > INT_MAX || (facts.columns != 12 && facts.columns != 13)) {
        why = "its run section is unsound";
        return false;
    }
    run.index->particles = static_cast<int>(facts.particles);
    run.index->quaternions = facts.columns == 13;
    return true;
}

bool readMaxima(std::string_view payload, KeptRun& run, std::string& why)
{
    In in{payload};
    run.maxPosition = in.get<float>();
    run.maxVelocity = in.get<float>();
    run.maxRotVelocity = in.get<float>();
    // A read past the end yields 0, which would look sound here, so in.ok is still needed below.
    // NaN and infinity are refused by isfinite.
    const bool sound = std::isfinite(run.maxPosition) && std::isfinite(run.maxVelocity) &&
        std::isfinite(run.maxRotVelocity) && run.maxPosition >= 0 && run.maxVelocity >= 0 && run.maxRotVelocity >= 0;
    if (in.ok && in.at == payload.size() && sound)
        return true;
    why = "its maxima section is unsound";
    return false;
}

// Sets run.gzip and run.textLength, which readSpans() uses as its limit, so it has to run before
// that.
bool readPoints(std::string_view payload, KeptRun& run, std::string& why)
{
    FrameIndex& index = *run.index;
    In in{payload};
    run.gzip = true;
    run.textLength = in.get<std::uint64_t>();
    // The reason is set ahead of the checks and cleared on success, so every failing condition
    // shares it.
    why = "its access points are unsound";
    // Dividing the length avoids the overflow that multiplying the file's size could bring. For a
    // 1000-byte file, 1032999 / 1032 is 1000 and passes, while 1033032 / 1032 is 1001 and is
    // refused.
    if (!in.ok || run.textLength == 0 || run.textLength / kMostInflation > index.identity.size ||
        !getPoints(in, index, run.textLength) || in.at != payload.size())
        return false;
    why.clear();
    return true;
}

// Frames in order, each within the file (the text, for gzip) and long enough for its header and
// a line per particle (so that a lying particle count allocates nothing big).
bool readSpans(std::string_view payload, const RunFacts& facts, KeptRun& run, std::string& why)
{
    FrameIndex& index = *run.index;
    why = "its frame spans are unsound";
    if (payload.size() / 16 != facts.frames || payload.size() % 16 != 0)
        return false;
    In in{payload};
    std::uint64_t last = 0;
    // Widened before doubling so it cannot wrap. With 100 particles a span must be longer than 200
    // bytes, so 201 is the shortest accepted.
    const std::uint64_t least = 2 * std::uint64_t(facts.particles);
    const std::uint64_t textEnd = run.gzip ? run.textLength : index.identity.size;
    for (std::uint32_t f = 0; f < facts.frames; ++f) {
        // Braces evaluate their items left to right, so the start is read before the end, as
        // spanSection() wrote them.
        FrameSpan span{in.get<std::uint64_t>(), in.get<std::uint64_t>()};
        // A span may begin exactly where the last one ended. The end is compared with the start
        // before the subtraction, which would wrap for unsigned values.
        if (span.start < last || span.end > textEnd || span.end < span.start || span.end - span.start <= least ||
            !index.spans.push_back(span))
            return false;
        last = span.end;
    }
    why.clear();
    return true;
}

bool readTimes(std::string_view payload, const RunFacts& facts, KeptRun& run, std::string& why)
{
    if (payload.size() / 8 != facts.frames || payload.size() % 8 != 0) {
        why = "its frame times are unsound";
        return false;
    }
    In in{payload};
    // The payload's size already matched the frame count, so this allocates no more than the bytes
    // at hand justify.
    run.times.resize(facts.frames);
    for (double& t : run.times) {
        t = in.get<double>();
        if (!std::isfinite(t)) {
            why = "its frame times are unsound";
            return false;
        }
    }
    return true;
}

// A relative path in either variable is passed over, since it would depend on the working
// directory. An empty result means no cache, which read() reports as Absent and write() as an
// error.
std::string cacheFolder()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/granulux";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/granulux";
    return {};
}

// Each missing folder of the path made private to the user.
bool makeFolder(const std::string& path, std::string& error)
{
    // Starting at 1 skips the leading slash: "/home/u/.cache" gives "/home", "/home/u", then the
    // whole path when no slash is left. A part that exists already is accepted with its mode
    // unchanged.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot make \"" + part + "\": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

// An index, and the folder it is in, that only this user can have written.
bool readTrusted(const std::string& path, std::uint64_t most, std::string& bytes, bool& absent, std::string& why)
{
    const int fd = openRegularFile(path, why, Links::Refuse);
    // errno is looked at straight after the open, before another call can replace it.
    absent = fd < 0 && errno == ENOENT;
    if (fd < 0)
        return false;
    // Both steps work on the open descriptor, so what was checked is what is read, even if the
    // path is replaced meanwhile. The contents are read only once the check has passed.
    const bool read = heldPrivately(fd, folderOf(path), why) && readOpenFile(fd, most, bytes, why);
    ::close(fd);
    return read;
}

}  // namespace

namespace KeptIndex {

bool wanted()
{
    return keep.load(std::memory_order_relaxed);
}

void setWanted(bool value)
{
    keep.store(value, std::memory_order_relaxed);
}

std::string folder()
{
    return cacheFolder();
}

std::string pathFor(const std::string& absoluteName)
{
    const std::string base = folder();
    if (base.empty())
        return {};
    // FNV-1a, 64 bits.
    std::uint64_t hash = 14695981039346656037ull;
    // Taking bytes as unsigned keeps those above 127 from being sign-extended into the hash.
    for (unsigned char c : absoluteName)
        hash = (hash ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.idx", static_cast<unsigned long long>(hash));
    return base + "/" + name;
}

// The header's checksum is taken over everything so far, so it must come before the first section.
// A dump run writes its own sections in place of RUN, SPAN, TIME and GZAP; decode() tells the two
// kinds apart by the "DUMP" tag.
std::string encode(const KeptRun& run)
{
    Out o;
    o.bytes.append(kMagic, sizeof kMagic);
    o.put(kVersion);
    o.put(run.index->identity.size);
    o.put(run.index->identity.modifiedNs);
    o.put(std::uint32_t(run.index->fileName.size()));
    o.bytes += run.index->fileName;
    o.crcSince(0);
    if (run.dump) {
        o.section("MAXI", maximaSection(run));
        encodeDumpSections(run, o);
        o.section("END ", {});
        return o.bytes;
    }
    o.section("RUN ", runSection(run));
    o.section("MAXI", maximaSection(run));
    o.section("SPAN", spanSection(*run.index));
    o.section("TIME", timeSection(run));
    if (run.gzip)
        o.section("GZAP", pointSection(run));
    o.section("END ", {});
    return o.bytes;
}

// Starts from a fresh KeptRun, so nothing of the caller's earlier value survives. On false the run
// may be partly filled and must not be used.
bool decode(std::string_view bytes, KeptRun& run, std::string& why)
{
    run = KeptRun();
    In in{bytes};
    std::vector<Section> sections;
    if (!readHeader(in, run, why) || !readSections(in, sections, why))
        return false;
    if (find(sections, "DUMP")) {
        const Section* maxima = find(sections, "MAXI");
        if (!maxima) {
            why = "a section is missing";
            return false;
        }
        return readMaxima(maxima->payload, run, why) && decodeDumpSections(sections, run, why);
    }
    const Section* parts[4] = {find(sections, "RUN "), find(sections, "MAXI"), find(sections, "SPAN"),
                               find(sections, "TIME")};
    for (const Section* s : parts)
        if (!s) {
            why = "a section is missing";
            return false;
        }
    RunFacts facts;
    // Access points come before the spans because they decide whether spans are limited by the
    // inflated text or by the file's size.
    const Section* points = find(sections, "GZAP");
    if (points && !readPoints(points->payload, run, why))
        return false;
    // The order matters: readRun() fills the facts that the span and time checks compare against,
    // and the first failure stops the chain with its reason.
    return readRun(parts[0]->payload, facts, run, why) && readMaxima(parts[1]->payload, run, why) &&
        readSpans(parts[2]->payload, facts, run, why) && readTimes(parts[3]->payload, facts, run, why);
}

Found read(const std::string& absoluteName, const FileIdentity& now, KeptRun& run, std::string& why)
{
    const std::string path = pathFor(absoluteName);
    std::string bytes;
    bool absent = false;
    if (path.empty())
        return Found::Absent;
    // Spans and times take 24 bytes a frame, access points a 32 KB window
    // for every megabyte of text: an index beyond this holds no such run.
    const std::uint64_t most = (std::uint64_t(64) << 20) + 64 * now.size;
    // For a run file of 1 MiB the limit is 64 MiB + 64 MiB = 128 MiB.
    if (!readTrusted(path, most, bytes, absent, why))
        return absent ? Found::Absent : Found::Untrusted;
    if (!decode(bytes, run, why))
        return Found::Damaged;
    // Two names with the same hash share one path, so the full name in the header decides.
    if (run.index->fileName != absoluteName) {
        why = "it is of \"" + run.index->fileName + "\"";
        return Found::OtherFile;
    }
    if (!(run.index->identity == now)) {
        why = "the file's size or time changed since";
        return Found::OtherFile;
    }
    return Found::Usable;
}

// An empty name is ignored, as it would still hash to a path. The result of unlink is not looked
// at: an index that is already gone is no failure.
void forget(const std::string& absoluteName)
{
    const std::string path = absoluteName.empty() ? std::string() : pathFor(absoluteName);
    if (!path.empty())
        ::unlink(path.c_str());
}

bool write(const KeptRun& run, std::string& error)
{
    const std::string base = folder();
    if (base.empty()) {
        error = "neither XDG_CACHE_HOME nor HOME names a folder";
        return false;
    }
    if (!makeFolder(base, error))
        return false;
    // makeFolder() accepts a folder that was already there, so its owner and mode are checked
    // here. Mode 0755 passes; 0775 is refused because the group may write.
    struct stat folderState {};
    if (::stat(base.c_str(), &folderState) != 0 || folderState.st_uid != ::geteuid() ||
        (folderState.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error = "\"" + base + "\" belongs to another user or others may write in it";
        return false;
    }
    const std::string path = pathFor(run.index->fileName);
    // The temporary file sits beside its target, so the rename stays within one file system and
    // replaces the old index in one step. mkstemp fills in the X's in place.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot write in \"" + base + "\": " + std::strerror(errno);
        return false;
    }
    const bool written = writeAll(fd, encode(run));
    // Kept because close may overwrite the errno of a failed write.
    const int saved = errno;
    // close comes first so the descriptor is released even after a failed write; the rename
    // happens only if both the write and the close succeeded. The message is built before unlink
    // can change errno.
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write \"" + path + "\": " + std::strerror(written ? errno : saved);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace KeptIndex
