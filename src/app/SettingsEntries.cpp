/*
 * Holds the settings as a flat list of entries and converts that list to and from the text of the
 * settings file. parseSettings goes line by line, remembers the current section, decodes each
 * value and stores it through putEntry, so a section and key occur once in its result.
 * formatSettings gathers the entries by section and encodes the values so that each takes a single
 * line.
 */
#include "app/SettingsEntries.h"

#include "app/SettingsBase64.h"

#include <algorithm>
#include <optional>
#include <sstream>

namespace {

const std::string binaryTag = "bin:";
const std::string textTag = "text:";

std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // The backslash is doubled so that a backslash followed by the letter n in the text is not
        // read back as a line break.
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
        // A backslash at the very end has nothing to escape, so the value counts as damaged.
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
    SettingsEntry entry;
    std::optional<std::string> decoded;
    if (value.starts_with(binaryTag)) {
        decoded = decodeBase64(value.substr(binaryTag.size()));
    } else if (value.starts_with(textTag)) {
        entry.binary = false;
        decoded = unescape(value.substr(textTag.size()));
    }
    // Also reached when neither tag matched, since decoded is then still unset.
    if (!decoded)
        return std::nullopt;
    entry.value = *decoded;
    return entry;
}

}  // namespace

const SettingsEntry* findEntry(const std::vector<SettingsEntry>& entries, const std::string& section,
    const std::string& key)
{
    for (const SettingsEntry& e : entries) {
        // The pointer refers into the vector, so it may dangle once putEntry appends.
        if (e.section == section && e.key == key)
            return &e;
    }
    return nullptr;
}

void putEntry(std::vector<SettingsEntry>& entries, SettingsEntry entry)
{
    for (SettingsEntry& e : entries) {
        if (e.section == entry.section && e.key == entry.key) {
            // Replacing in place keeps the entry's position, and with it the order of the file.
            e = std::move(entry);
            return;
        }
    }
    entries.push_back(std::move(entry));
}

bool validSectionName(const std::string& name)
{
    return !name.empty() && name.find_first_of("]\n\r") == std::string::npos;
}

bool validKeyName(const std::string& name)
{
    // A key "[a" with the text "b]" would give the line "[a=text:b]", which parseSettings takes
    // for a section header.
    return !name.empty() && name.find_first_of("=\n\r") == std::string::npos && name[0] != '[' && name[0] != '#'
        && name[0] != ';';
}

std::vector<SettingsEntry> parseSettings(const std::string& text)
{
    std::vector<SettingsEntry> entries;
    std::optional<std::string> section;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Drops the end of a CRLF line. A carriage return inside a text value is not lost, because
        // escape writes it as a backslash and r.
        if (line.ends_with('\r'))
            line.pop_back();
        if (line.starts_with('[') && line.ends_with(']')) {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        // Splits at the first '=', as values may contain more of them, such as base64 padding.
        const std::size_t equals = line.find('=');
        if (!section || equals == std::string::npos || !validKeyName(line.substr(0, equals)))
            continue;
        std::optional<SettingsEntry> entry = parseValue(line.substr(equals + 1));
        // Skipped before putEntry, so a damaged line does not replace an earlier good one.
        if (!entry)
            continue;
        entry->section = *section;
        entry->key = line.substr(0, equals);
        putEntry(entries, std::move(*entry));
    }
    return entries;
}

std::string formatSettings(const std::vector<SettingsEntry>& entries)
{
    std::string text;
    std::vector<std::string> sections;
    for (const SettingsEntry& e : entries) {
        // Sections are written in the order in which they first appear, even when their entries
        // are scattered through the list.
        if (std::find(sections.begin(), sections.end(), e.section) == sections.end())
            sections.push_back(e.section);
    }
    for (const std::string& section : sections) {
        text += '[';
        text += section;
        text += "]\n";
        for (const SettingsEntry& e : entries) {
            if (e.section != section)
                continue;
            text += e.key;
            text += '=';
            text += e.binary ? binaryTag : textTag;
            text += e.binary ? encodeBase64(e.value) : escape(e.value);
            text += '\n';
        }
    }
    return text;
}
