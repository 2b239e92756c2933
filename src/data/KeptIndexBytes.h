#pragma once

// The bytes of a kept index: numbers, tagged sections and access points, as
// its encoder and decoders share them. Inside the data layer only.

#include "data/FrameIndex.h"

#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#include <zlib.h>

namespace KeptIndexBytes {

// Little-endian numbers appended to the file's bytes.
struct Out {
    std::string bytes;

    template <typename T>
    void put(T value)
    {
        using U = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
        U bits;
        if constexpr (sizeof(T) == 1)
            bits = static_cast<std::uint8_t>(value);
        else
            bits = std::bit_cast<U>(value);
        for (std::size_t b = 0; b < sizeof(T); ++b)
            bytes += static_cast<char>((bits >> (8 * b)) & 0xff);
    }
    void crcSince(std::size_t from)
    {
        put(std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data() + from), bytes.size() - from)));
    }
    void section(const char tag[4], const std::string& payload)
    {
        const std::size_t from = bytes.size();
        bytes.append(tag, 4);
        put(std::uint64_t(payload.size()));
        bytes += payload;
        crcSince(from);
    }
};

// Reads numbers from bytes it never passes the end of; `ok` turns false at
// the first read that would.
struct In {
    std::string_view bytes;
    std::size_t at = 0;
    bool ok = true;

    bool has(std::uint64_t n) const { return ok && n <= bytes.size() - at; }
    template <typename T>
    T get()
    {
        T value{};
        if (!has(sizeof(T))) {
            ok = false;
            return value;
        }
        std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t> bits = 0;
        for (std::size_t b = 0; b < sizeof(T); ++b)
            bits |= static_cast<decltype(bits)>(static_cast<unsigned char>(bytes[at + b])) << (8 * b);
        at += sizeof(T);
        if constexpr (sizeof(T) == 1)
            value = static_cast<T>(bits);
        else
            value = std::bit_cast<T>(bits);
        return value;
    }
    std::string_view take(std::uint64_t n)
    {
        if (!has(n)) {
            ok = false;
            return {};
        }
        std::string_view part = bytes.substr(at, static_cast<std::size_t>(n));
        at += static_cast<std::size_t>(n);
        return part;
    }
    // The CRC-32 that follows matches the bytes from `from` to here.
    bool crcMatches(std::size_t from)
    {
        const std::uint32_t want =
            static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data() + from), at - from));
        return get<std::uint32_t>() == want && ok;
    }
};

struct Section {
    std::string tag;
    std::string_view payload;
};

inline bool readSections(In& in, std::vector<Section>& sections, std::string& why)
{
    std::set<std::string> seen;
    for (;;) {
        const std::size_t from = in.at;
        Section s;
        s.tag = std::string(in.take(4));
        s.payload = in.take(in.get<std::uint64_t>());
        if (!in.crcMatches(from)) {
            why = in.ok ? "section \"" + s.tag + "\" does not match its checksum" : "cut short";
            return false;
        }
        if (!seen.insert(s.tag).second) {
            why = "section \"" + s.tag + "\" twice";
            return false;
        }
        if (s.tag == "END ")
            break;
        sections.push_back(s);
    }
    if (in.at == in.bytes.size())
        return true;
    why = "bytes after its end";
    return false;
}

inline const Section* find(const std::vector<Section>& sections, std::string_view tag)
{
    for (const Section& s : sections)
        if (s.tag == tag)
            return &s;
    return nullptr;
}

// No deflate stream inflates to more than about 1032 times its size.
constexpr std::uint64_t kMostInflation = 1032;

// A count, then each point: its offset in the text, in the file, bits,
// check, the window's length and the window.
inline void putPoints(Out& o, const FrameIndex& index)
{
    o.put(std::uint32_t(index.accessPoints.size()));
    for (std::size_t p = 0; p < index.accessPoints.size(); ++p) {
        const AccessPoint& point = index.accessPoints[p];
        o.put(point.out);
        o.put(point.in);
        o.put(std::uint8_t(point.bits));
        o.put(point.check);
        o.put(std::uint32_t(point.window.size()));
        o.bytes.append(reinterpret_cast<const char*>(point.window.data()), point.window.size());
    }
}

// Points in the order of the text, each within the file (index.identity)
// and `textLength`, its window no longer than deflate looks back and no
// longer than the text before it.
inline bool getPoints(In& in, FrameIndex& index, std::uint64_t textLength)
{
    const std::uint32_t count = in.get<std::uint32_t>();
    std::uint64_t lastOut = 0, lastIn = 0;
    for (std::uint32_t p = 0; p < count; ++p) {
        AccessPoint point;
        point.out = in.get<std::uint64_t>();
        point.in = in.get<std::uint64_t>();
        point.bits = in.get<std::uint8_t>();
        point.check = in.get<std::uint32_t>();
        const std::uint32_t window = in.get<std::uint32_t>();
        const std::string_view bytes = in.take(window);
        if (!in.ok || (p > 0 && point.out <= lastOut) || point.out > textLength || point.in < lastIn ||
            point.in > index.identity.size || point.bits > 7 || window > 32768 || window > point.out)
            return false;
        point.window.assign(bytes.begin(), bytes.end());
        if (!index.accessPoints.push_back(point))
            return false;
        lastOut = point.out;
        lastIn = point.in;
    }
    return in.ok;
}

}  // namespace KeptIndexBytes

struct KeptRun;

// A dump run's own sections (KeptDump.cpp): written after the header and
// maxima; read when the index has a "DUMP" section, the maxima aside.
void encodeDumpSections(const KeptRun& run, KeptIndexBytes::Out& o);
bool decodeDumpSections(const std::vector<KeptIndexBytes::Section>& sections, KeptRun& run, std::string& why);
