/*
 * Keeps settings in memory as ordered entries and stores them as sectioned text. Construction
 * reads and parses the file; after that reads and writes touch memory alone, and nothing reaches
 * the disk until save formats all entries and replaces the file. Bytes go through base64 and
 * awkward text through a tag with escapes, so that each entry stays on one line. parseSettings
 * must read back what formatSettings writes, so tags, escapes and name checks have to change
 * together on both sides.
 */
#include "app/FileSettingsStore.h"
#include "data/SafeFile.h"
#include "data/WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace {

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of the alphabet above. '=' yields -1 like any stray character, which is how
// misplaced padding gets rejected.
int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

std::string encodeBase64(const std::string& bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned bits = 0;
        // Always fills 24 bits, with zeros for the bytes a short last group lacks.
        for (std::size_t k = 0; k < 3; ++k)
            bits = bits << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes need n + 1 characters and '=' fills up the four. The single byte "A" (65) gives
        // bits 0x410000, so the sextets 16 and 16, and the result "QQ==".
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? alphabet[(bits >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

std::optional<std::string> decodeBase64(const std::string& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::size_t padding = 0;
        // Padding is recognised only at the end of the last group; an '=' elsewhere reaches sextet
        // and fails.
        if (last)
            padding = text[i + 3] != '=' ? 0 : text[i + 2] == '=' ? 2 : 1;
        unsigned bits = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int v = k < 4 - padding ? sextet(text[i + k]) : 0;
            if (v < 0)
                return std::nullopt;
            bits = bits << 6 | static_cast<unsigned>(v);
        }
        // Each padding character stands for one byte less: "QQ==" has padding 2 and yields one
        // byte, 0x410000 >> 16 = 65. The cast keeps the low eight bits.
        for (std::size_t k = 0; k < 3 - padding; ++k)
            bytes += static_cast<char>(bits >> (16 - 8 * k));
    }
    return bytes;
}

namespace {

// The contents must be on disk before the caller renames the file, or a crash could leave the
// final name on incomplete data.
bool writeAndSync(ReplacingFile& file, const std::string& contents)
{
    std::string why;
    return file.create(why) && writeAll(file.fd(), contents) && ::fsync(file.fd()) == 0;
}

// Makes the rename itself survive a crash; failure here changes nothing.
void syncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& file, const std::string& contents)
{
    // A new temporary file: a link planted at a fixed name would be written through.
    ReplacingFile temporary(file.string(), 0600);
    std::string why;
    // commit puts the temporary file in place of the old one, so it runs only after writing and
    // syncing have succeeded.
    if (!writeAndSync(temporary, contents) || !temporary.commit(why))
        return false;
    // A bare file name has an empty parent path, which cannot be opened as a folder.
    syncFolder(file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path());
    return true;
}

namespace {

const std::string binaryTag = "bin:";
const std::string textTag = "text:";

// The backslash is escaped too; otherwise a backslash followed by the letter n in the text would
// read back as a line break.
std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps to the character after the backslash. A backslash at the very end has none, so the
        // value counts as damaged.
        if (++i == text.size())
            return std::nullopt;
        if (text[i] == '\\')
            out += '\\';
        else if (text[i] == 'n')
            out += '\n';
        else if (text[i] == 'r')
            out += '\r';
        else
            return std::nullopt;
    }
    return out;
}

// The value part of a "key=..." line, or nothing when it is damaged.
std::optional<SettingsEntry> parseValue(const std::string& value)
{
    // binary starts out true, so only the two text branches clear it. Untagged text is taken
    // literally, backslashes included.
    SettingsEntry entry;
    std::optional<std::string> decoded;
    if (value.starts_with(binaryTag)) {
        decoded = decodeBase64(value.substr(binaryTag.size()));
    } else if (value.starts_with(textTag)) {
        entry.binary = false;
        decoded = unescape(value.substr(textTag.size()));
    } else {
        entry.binary = false;
        decoded = value;
    }
    if (!decoded)
        return std::nullopt;
    entry.value = *decoded;
    return entry;
}

// Text that reads back as itself without a tag or escapes.
bool plain(const std::string& text)
{
    // Text such as "bin:abc" would read back as bytes and a line break would end the entry early,
    // so such values get the text tag instead.
    return !text.starts_with(binaryTag) && !text.starts_with(textTag) &&
        text.find_first_of("\\\n\r") == std::string::npos && !text.ends_with(' ') && !text.starts_with(' ');
}

std::string lookupKey(const std::string& section, const std::string& key)
{
    std::string k = section;
    // The zero byte keeps pairs apart that would otherwise join to the same text, such as "ab"
    // with "c" and "a" with "bc".
    k += '\0';
    k += key;
    return k;
}

}  // namespace

const SettingsEntry* SettingsEntries::find(const std::string& section, const std::string& key) const
{
    const auto at = where_.find(lookupKey(section, key));
    // The pointer leads into the vector, so a later put that appends may invalidate it.
    return at == where_.end() ? nullptr : &list_[at->second];
}

void SettingsEntries::put(SettingsEntry entry)
{
    // list_.size() is the index the entry gets if it is appended; for a known key emplace changes
    // nothing and returns the old index. Entries are never removed, so stored indexes stay right.
    const auto [at, added] = where_.emplace(lookupKey(entry.section, entry.key), list_.size());
    if (added)
        list_.push_back(std::move(entry));
    else
        list_[at->second] = std::move(entry);
}

bool validSectionName(const std::string& name)
{
    return !name.empty() && name.find_first_of("]\n\r") == std::string::npos;
}

bool validKeyName(const std::string& name)
{
    // The parser cuts a key at the first '=', and a leading '[' could make the line look like a
    // section. As parseSettings applies this check too, lines starting with '#' or ';' are skipped
    // as comments.
    return !name.empty() && name.find_first_of("=\n\r") == std::string::npos && name[0] != '[' && name[0] != '#' &&
        name[0] != ';';
}

SettingsEntries parseSettings(const std::string& text)
{
    SettingsEntries entries;
    std::optional<std::string> section;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline leaves the carriage return of a CRLF line ending in place.
        if (line.ends_with('\r'))
            line.pop_back();
        if (line.starts_with('[') && line.ends_with(']')) {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        // Only the first '=' separates, so values may contain more, as base64 padding does.
        const std::size_t equals = line.find('=');
        if (!section || equals == std::string::npos || !validKeyName(line.substr(0, equals)))
            continue;
        std::optional<SettingsEntry> entry = parseValue(line.substr(equals + 1));
        if (!entry)
            continue;
        entry->section = *section;
        entry->key = line.substr(0, equals);
        entries.put(std::move(*entry));
    }
    return entries;
}

std::string formatSettings(const SettingsEntries& entries)
{
    std::string text;
    // Sections appear in the order of their first entry, and entries of one section scattered
    // through the list are gathered under a single header.
    std::vector<std::string> sections;
    for (const SettingsEntry& e : entries.list()) {
        if (std::find(sections.begin(), sections.end(), e.section) == sections.end())
            sections.push_back(e.section);
    }
    for (const std::string& section : sections) {
        text += '[';
        text += section;
        text += "]\n";
        for (const SettingsEntry& e : entries.list()) {
            if (e.section != section)
                continue;
            text += e.key;
            text += '=';
            if (e.binary)
                text += binaryTag + encodeBase64(e.value);
            else if (plain(e.value))
                text += e.value;
            else
                text += textTag + escape(e.value);
            text += '\n';
        }
    }
    return text;
}

namespace {

// A settings file beyond this is none (and a pipe or device at its name is
// never read).
constexpr std::uint64_t kMostSettingsBytes = std::uint64_t(64) << 20;

std::string readWholeFile(const std::filesystem::path& file)
{
    std::string text, why;
    // A failed read becomes empty text, which parses to no entries.
    return readRegularFile(file.string(), kMostSettingsBytes, text, why) ? text : std::string();
}

// The XDG rule: a relative $XDG_CONFIG_HOME is ignored.
std::filesystem::path configHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && std::filesystem::path(xdg).is_absolute())
        return xdg;
    const char* home = std::getenv("HOME");
    // With HOME unset or empty, the home folder comes from the password database.
    if (!home || !*home) {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : "";
    }
    return std::filesystem::path(home) / ".config";
}

}  // namespace

// Each initialiser uses the member before it, so folder_, file_ and entries_ must stay declared in
// that order.
FileSettingsStore::FileSettingsStore(std::filesystem::path folder)
    : folder_(std::move(folder)), file_(folder_ / "settings.ini"), entries_(parseSettings(readWholeFile(file_)))
{
}

FileSettingsStore::FileSettingsStore(std::filesystem::path folder, std::filesystem::path file)
    : folder_(std::move(folder)), file_(std::move(file)), entries_(parseSettings(readWholeFile(file_)))
{
}

FileSettingsStore FileSettingsStore::ofFile(const std::filesystem::path& file)
{
    std::filesystem::path folder = file.parent_path();
    return FileSettingsStore(folder.empty() ? "." : folder, file);
}

std::filesystem::path FileSettingsStore::defaultFolder()
{
    return configHome() / "granulux";
}

std::optional<SettingsStore::Bytes> FileSettingsStore::readBinary(const std::string& section,
                                                                  const std::string& key) const
{
    // A key holds either bytes or text; asking for the other kind gives nothing, as if the key
    // were absent.
    const SettingsEntry* e = entries_.find(section, key);
    if (!e || !e->binary)
        return std::nullopt;
    return Bytes(e->value.begin(), e->value.end());
}

std::optional<std::string> FileSettingsStore::readText(const std::string& section, const std::string& key) const
{
    const SettingsEntry* e = entries_.find(section, key);
    if (!e || e->binary)
        return std::nullopt;
    return e->value;
}

bool FileSettingsStore::writeBinary(const std::string& section, const std::string& key, const Bytes& value)
{
    return write({section, key, true, std::string(value.begin(), value.end())});
}

bool FileSettingsStore::writeText(const std::string& section, const std::string& key, const std::string& value)
{
    return write({section, key, false, value});
}

bool FileSettingsStore::write(SettingsEntry entry)
{
    // Names the file format cannot carry are refused before they enter memory. The entry replaces
    // one of the same section and key even if that held the other kind.
    if (!validSectionName(entry.section) || !validKeyName(entry.key))
        return false;
    entries_.put(std::move(entry));
    return true;
}

bool FileSettingsStore::save() const
{
    std::error_code error;
    // The folder must exist first, as the temporary file is created beside the target. A folder
    // that is already there is no error.
    std::filesystem::create_directories(folder_, error);
    return !error && writeFileAtomically(file_, formatSettings(entries_));
}
