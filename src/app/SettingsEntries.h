#pragma once

#include <string>
#include <vector>

// One stored value; binary values are kept as raw bytes in a string.
struct SettingsEntry {
    std::string section;
    std::string key;
    bool binary = true;
    std::string value;
};

// Null when the key is not there.
const SettingsEntry* findEntry(const std::vector<SettingsEntry>& entries, const std::string& section,
    const std::string& key);
// Replaces the value of the same section and key, or appends.
void putEntry(std::vector<SettingsEntry>& entries, SettingsEntry entry);

// The settings file: "[section]" lines, then "key=bin:<base64>" or
// "key=text:<escaped text>" lines. Later lines replace earlier ones with the
// same section and key; lines that are damaged or outside a section are
// skipped.
std::vector<SettingsEntry> parseSettings(const std::string& text);
std::string formatSettings(const std::vector<SettingsEntry>& entries);

// Whether a name survives the file format unchanged.
bool validSectionName(const std::string& name);
bool validKeyName(const std::string& name);
