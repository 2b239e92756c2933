#pragma once

#include "data/FrameIndex.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct DumpIndex;

// What a dump run's load learns besides: its files and frame entries (with
// their access points, for gzip files) and its particles in column order.
struct KeptDump {
    std::shared_ptr<DumpIndex> index;
    std::vector<bool> skipped;  // per file: not a dump, passed over
    std::vector<std::int64_t> ids;
    std::vector<int> types;
    std::vector<float> radii;
};

// What a load learns from a run's file that a later load of the same file
// can take instead of parsing it again: where every frame lies, the frame
// times, the data maxima and the spacing of the first frame's particles.
struct KeptRun {
    std::shared_ptr<FrameIndex> index = std::make_shared<FrameIndex>();
    std::vector<double> times;
    float maxPosition = 0.0f;
    float maxVelocity = 0.0f;
    float maxRotVelocity = 0.0f;
    double particleSpacing = 0.0;
    // A gzip run: its spans are of the inflated text, `textLength` bytes,
    // and the index has its access points.
    bool gzip = false;
    std::uint64_t textLength = 0;
    // A dump run's; its index then holds only the header's name and identity.
    std::shared_ptr<KeptDump> dump;
};

// A run's index kept in the cache folder between loads, when the user asks
// for it (setting keepIndex, -keepindex, granulux-inspect --keep-index).
//
// The file: a header (magic, version, the run file's size, modification
// time and absolute name, a CRC-32 of all that), then tagged sections, each
// a four-byte tag, a 64-bit length, the payload and a CRC-32 of the three;
// numbers little-endian. Sections:
//   "RUN " particles (u32), frames (u32), columns (u8: 12 or 13), spacing (f64)
//   "MAXI" the position, velocity and rotational velocity maxima (3 x f32)
//   "SPAN" each frame's start and end in the file (frames x 2 x u64)
//   "TIME" each frame's time (frames x f64)
//   "GZAP" a gzip run's only: the inflated text's length (u64), the number
//          of access points (u32), then for each its offset in the text
//          (u64), in the file (u64), bits (u8), check (u32), the window's
//          length (u32, at most 32 KB) and the window
// A dump run's index has, instead of RUN, SPAN, TIME and GZAP:
//   "DUMP" particles (u32), frames (u32), files (u32), gzip (u8), spacing (f64)
//   "FILE" per file: size (u64), modification time (i64), skipped (u8), the
//          name's length (u32) and the absolute name
//   "COLS" the number of atom column layouts (u32), then each as the names
//          after "ITEM: ATOMS": length (u32) and text
//   "ENTR" per frame: file (u32), start and end of its atom lines (2 x u64),
//          atoms (u32), timestep (i64), layout (u32), box (9 x f64: low,
//          high, xy, xz, yz)
//   "PART" per particle: id (i64), type (i32), radius (f32)
//   "GZPF" gzip runs only: per file, its access points as in GZAP
// and its header names the run as loaded (a pattern, for several files),
// with their total size and latest modification time.
//   "END " empty, the last section: a file cut short anywhere is damaged.
// A reader skips tags it does not know, so a section can be added without a
// new version.
namespace KeptIndex {

constexpr std::uint32_t kVersion = 1;

// Whether loads keep their index and open from it; off by default.
bool wanted();
void setWanted(bool keep);

// $XDG_CACHE_HOME/granulux (an absolute XDG_CACHE_HOME only), else
// ~/.cache/granulux; empty when neither can be told.
std::string folder();
// The kept index of the run file of this absolute name, named by a hash of
// the name (the header tells two names of one hash apart).
std::string pathFor(const std::string& absoluteName);

std::string encode(const KeptRun& run);
// False with the reason when the bytes are no whole, sound index; reads no
// more than the bytes hold, however their counts lie.
bool decode(std::string_view bytes, KeptRun& run, std::string& why);

enum class Found {
    Usable,
    Absent,
    Damaged,    // unreadable or unsound: why says how
    OtherFile,  // sound, but of another file or another version of it
    Untrusted,  // not read: others could have written it, or it is no regular file
};
// The kept index of the file of this absolute name as it is `now`. Only an
// index that is a regular file, in a folder, that belong to the user and
// that no one else may write is read; the folder is made private.
Found read(const std::string& absoluteName, const FileIdentity& now, KeptRun& run, std::string& why);
// Removes the kept index of the file of this absolute name, once one of its
// frames did not read as it said: the next load reads the file again.
void forget(const std::string& absoluteName);
// Written whole or not at all (a temporary file renamed over the old one:
// tasks of a job array may race to write it); false with the reason.
bool write(const KeptRun& run, std::string& error);

}  // namespace KeptIndex
