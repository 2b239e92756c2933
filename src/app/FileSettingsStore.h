#pragma once

#include "platform/SettingsStore.h"

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Standard base64 with padding, of raw bytes held in a string; decoding
// rejects a wrong length, a stray character or misplaced padding.
std::string encodeBase64(const std::string& bytes);
std::optional<std::string> decodeBase64(const std::string& text);

// Writes a new temporary file beside the file, flushes it to disk and renames
// it over the file, so that a crash or a failure part way leaves the previous
// file whole. False
// when any step fails; the previous file is then untouched.
bool writeFileAtomically(const std::filesystem::path& file, const std::string& contents);

// One stored value; binary values are kept as raw bytes in a string.
struct SettingsEntry {
    std::string section;
    std::string key;
    bool binary = true;
    std::string value;
};

// The stored values in the order they came, found by section and key at once.
class SettingsEntries {
public:
    // Null when the key is not there.
    const SettingsEntry* find(const std::string& section, const std::string& key) const;
    // Replaces the value of the same section and key, or appends.
    void put(SettingsEntry entry);
    const std::vector<SettingsEntry>& list() const { return list_; }

private:
    std::vector<SettingsEntry> list_;
    std::unordered_map<std::string, std::size_t> where_;
};

// The settings file: "[section]" lines, then "key=value" lines: text as it
// is, or "key=text:<escaped text>" where it would not read back as itself,
// and "key=bin:<base64>" for bytes. Later lines replace earlier ones with the
// same section and key; lines that are damaged or outside a section are
// skipped.
SettingsEntries parseSettings(const std::string& text);
std::string formatSettings(const SettingsEntries& entries);

// Whether a name survives the file format unchanged.
bool validSectionName(const std::string& name);
bool validKeyName(const std::string& name);

// The settings kept in memory, loaded from "settings.ini" in a folder when
// constructed and written back by save(). A missing or unreadable file
// starts an empty store. Needs no display.
class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(std::filesystem::path folder);

    // $XDG_CONFIG_HOME/granulux, or ~/.config/granulux.
    static std::filesystem::path defaultFolder();
    // The store of one named settings file (a batch run's -settings).
    static FileSettingsStore ofFile(const std::filesystem::path& file);

    std::optional<Bytes> readBinary(const std::string& section, const std::string& key) const override;
    std::optional<std::string> readText(const std::string& section, const std::string& key) const override;
    bool writeBinary(const std::string& section, const std::string& key, const Bytes& value) override;
    bool writeText(const std::string& section, const std::string& key, const std::string& value) override;

    // Creates the folder when needed and replaces the file atomically; false
    // leaves the previous file as it was.
    bool save() const;
    bool flush() override { return save(); }
    const std::filesystem::path& file() const { return file_; }

private:
    FileSettingsStore(std::filesystem::path folder, std::filesystem::path file);
    bool write(SettingsEntry entry);

    std::filesystem::path folder_;
    std::filesystem::path file_;
    SettingsEntries entries_;
};
