/*
 * Decodes a legacy VTK text held in memory, with one TextScanner whose position all sections
 * share. open comes first, since it sets the binary flag that values goes by. After that
 * keywordLine yields a section's words, count turns one of them into a number, and reals or
 * integers read the values from where the last read stopped. A failure returns false with the
 * place and the reason in error.
 */
#include "data/VtkLegacy.h"

#include "data/Concat.h"

#include <bit>
#include <cstring>

namespace {

// Bytes per value of a binary file; 0 for a type this reader does not take.
std::size_t typeSize(std::string_view type)
{
    if (type == "char" || type == "unsigned_char")
        return 1;
    if (type == "short" || type == "unsigned_short")
        return 2;
    if (type == "int" || type == "unsigned_int" || type == "float" || type == "vtktypeint32" || type == "vtktypeuint32")
        return 4;
    if (type == "long" || type == "unsigned_long" || type == "double" || type == "vtktypeint64" ||
        type == "vtktypeuint64")
        return 8;
    return 0;
}

// Raw is an unsigned type of 2, 4 or 8 bytes. The bytes are copied out because a value may start
// at any address, and swapped only on little-endian machines.
template <typename Raw>
Raw bigEndian(const char* p)
{
    Raw raw;
    std::memcpy(&raw, p, sizeof raw);
    if constexpr (std::endian::native == std::endian::little) {
        if constexpr (sizeof(Raw) == 2)
            raw = static_cast<Raw>(__builtin_bswap16(raw));
        else if constexpr (sizeof(Raw) == 4)
            raw = __builtin_bswap32(raw);
        else if constexpr (sizeof(Raw) == 8)
            raw = __builtin_bswap64(raw);
    }
    return raw;
}

// One binary value of the type as a double or an integer.
template <typename T>
T binaryValue(const char* p, std::string_view type)
{
    if (type == "float")
        return static_cast<T>(std::bit_cast<float>(bigEndian<std::uint32_t>(p)));
    if (type == "double")
        return static_cast<T>(std::bit_cast<double>(bigEndian<std::uint64_t>(p)));
    // Two spellings mark unsigned types: the prefix in "unsigned_int" and the "uint" inside
    // "vtktypeuint32". The sign matters when widening: the bytes FF FF are -1 as a short but 65535
    // as an unsigned_short.
    const bool isSigned = type.substr(0, 8) != "unsigned" && type.find("uint") == std::string_view::npos;
    switch (typeSize(type)) {
    case 1: return isSigned ? T(std::int8_t(*p)) : T(std::uint8_t(*p));
    case 2: {
        std::uint16_t v = bigEndian<std::uint16_t>(p);
        return isSigned ? T(std::int16_t(v)) : T(v);
    }
    case 4: {
        std::uint32_t v = bigEndian<std::uint32_t>(p);
        return isSigned ? T(std::int32_t(v)) : T(v);
    }
    // The 8-byte types. A type of size 0 must not get here; values refuses it beforehand.
    default: {
        std::uint64_t v = bigEndian<std::uint64_t>(p);
        return isSigned ? T(std::int64_t(v)) : T(v);
    }
    }
}

bool startsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

}  // namespace

bool VtkLegacy::open(std::string& error)
{
    constexpr std::string_view kMark = "# vtk DataFile Version";
    std::string_view first = scan_.restOfLine();
    if (!startsWith(first, kMark)) {
        error = "line 1: not a legacy VTK file (it does not begin \"# vtk DataFile Version\")";
        return false;
    }
    std::string_view version = first.substr(kMark.size());
    while (!version.empty() && version.front() == ' ')
        version.remove_prefix(1);
    // Only the first character of the version is compared: "5.1" sets the flag, "3.0" does not.
    offsetCells_ = !version.empty() && version.front() >= '5';
    scan_.restOfLine();  // the title
    std::string_view format = scan_.word();
    if (format != "ASCII" && format != "BINARY") {
        error = concat(scan_.place(), ": ASCII or BINARY expected, not \"", format, "\"");
        return false;
    }
    binary_ = format == "BINARY";
    if (scan_.word() != "DATASET") {
        error = concat(scan_.place(), ": DATASET expected");
        return false;
    }
    dataset_ = std::string(scan_.word());
    // Leaves the position at the start of the line after DATASET, where keywordLine begins.
    scan_.skipLine();
    return true;
}

// Metadata blocks (written by newer VTK after an array) end at a blank line.
bool VtkLegacy::keywordLine(std::vector<std::string_view>& words)
{
    words.clear();
    while (!scan_.atEnd()) {
        std::string_view keyword = scan_.word();
        std::string_view rest = scan_.restOfLine();
        if (keyword == "METADATA") {
            // restOfLine strips the line end, so a blank line comes back empty, with "\r\n" as
            // well. The position test ends the loop when the text runs out first.
            while (scan_.position() < scan_.text().size() && !scan_.restOfLine().empty()) {}
            continue;
        }
        words.push_back(keyword);
        for (std::size_t at = 0; at < rest.size();) {
            std::size_t start = rest.find_first_not_of(" \t\r", at);
            if (start == std::string_view::npos)
                break;
            // The last word has no blank after it, so npos is cut to the line's length. For
            // "POINTS 8 float" the rest is " 8 float", which gives "8" from 1 to 2 and "float"
            // from 3 to 8.
            std::size_t end = std::min(rest.find_first_of(" \t\r", start), rest.size());
            words.push_back(rest.substr(start, end - start));
            at = end;
        }
        return true;
    }
    return false;
}

bool VtkLegacy::count(std::string_view word, std::uint64_t& out, std::string& error) const
{
    std::int64_t value = -1;
    // A scanner of its own reads the word, so the main position stays put and place() still speaks
    // of the file. "8x" and "-1" are refused, 0 is accepted.
    TextScanner one(word);
    if (!one.integer(value) || value < 0) {
        error = concat(place(), ": \"", word, "\" is not a count");
        return false;
    }
    out = static_cast<std::uint64_t>(value);
    return true;
}

// An ASCII value takes at least one byte; a binary one its size.
bool VtkLegacy::fits(std::uint64_t count, std::size_t bytesEach, std::string& error)
{
    const std::uint64_t left = scan_.text().size() - scan_.position();
    // Dividing avoids the overflow that count * bytesEach could have with a huge count. With 100
    // bytes left and 8 each, 100 / 8 = 12 values pass and 13 do not.
    if (count <= left / bytesEach)
        return true;
    error = concat(place(), ": ", std::to_string(count), " values cannot fit in the ", std::to_string(left),
                   " bytes that are left");
    return false;
}

template <typename T>
bool VtkLegacy::values(std::uint64_t count, std::string_view type, std::vector<T>& out, std::string& error)
{
    const std::size_t size = typeSize(type);
    if (size == 0) {
        error = concat(place(), ": values of type \"", type, "\" are not read");
        return false;
    }
    // Must come before the resize, so that a false count in a short file cannot ask for a huge
    // array; it also keeps the binary loop inside the text.
    if (!fits(count, binary_ ? size : 1, error))
        return false;
    out.resize(count);
    if (binary_) {
        const char* p = scan_.text().data() + scan_.position();
        for (std::uint64_t i = 0; i < count; ++i, p += size)
            out[i] = binaryValue<T>(p, type);
        // The binary loop reads through a pointer and leaves the scanner behind, so it is moved
        // past the values here. From then on places are given as bytes.
        scan_.moveTo(scan_.position() + count * size);
        return true;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        bool read = false;
        // The element type picks the parser, not the type named in the file: an ASCII "1.5" is
        // refused when integers are asked for, even in a float section.
        if constexpr (std::is_same_v<T, double>) {
            read = scan_.number(out[i]);
        } else {
            read = scan_.integer(out[i]);
        }
        if (!read) {
            error = concat(place(), ": value ", std::to_string(i + 1), " of ", std::to_string(count),
                           (scan_.atEnd() ? " is missing (the file ends)" : " is not a number"));
            return false;
        }
    }
    return true;
}

bool VtkLegacy::reals(std::uint64_t count, std::string_view type, std::vector<double>& out, std::string& error)
{
    return values(count, type, out, error);
}

bool VtkLegacy::integers(std::uint64_t count, std::string_view type, std::vector<std::int64_t>& out, std::string& error)
{
    return values(count, type, out, error);
}
