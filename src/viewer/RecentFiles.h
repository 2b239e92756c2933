#pragma once

#include <string>
#include <vector>

class SettingsStore;

// The last loaded file and the File menu's recent files, newest first; kept
// in the settings store, when there is one, as soon as a load starts.
class RecentFiles {
public:
    static constexpr std::size_t kCount = 5;

    // Kept whole, so that a recent file opens from any working folder.
    void remember(const std::string& name, SettingsStore* store);
    // Reads both from the store.
    void load(const SettingsStore& store);

    std::string lastLoad;
    std::vector<std::string> files;
};
