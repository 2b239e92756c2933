#pragma once

#include "app/SettingsEntries.h"
#include "app/SettingsStore.h"

#include <filesystem>

// The settings kept in memory, loaded from "settings.ini" in a folder when
// constructed and written back by save(). A missing or unreadable file
// starts an empty store. Needs no display.
class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(std::filesystem::path folder);

    // $XDG_CONFIG_HOME/granulux, or ~/.config/granulux.
    static std::filesystem::path defaultFolder();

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
    bool write(SettingsEntry entry);

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::vector<SettingsEntry> entries_;
};
