/*
 * Keeps file paths as text in the settings store: the last loaded file, the last saved base name
 * and the recent files. The recent files sit in a section of their own under numbered keys, and
 * the first missing or empty one ends the list.
 */
#include "app/SettingsPaths.h"

#include "app/SettingsValues.h"

#include <filesystem>

namespace {

std::string readText(const SettingsStore& store, const std::string& key)
{
    // A key that was never stored and one stored empty look the same to the caller.
    return store.readText(settingsSection, key).value_or("");
}

}  // namespace

std::string readLastLoad(const SettingsStore& store)
{
    return readText(store, "lastLoad");
}

bool writeLastLoad(SettingsStore& store, const std::string& path)
{
    return store.writeText(settingsSection, "lastLoad", path);
}

std::string readLastSave(const SettingsStore& store)
{
    return readText(store, "lastSave");
}

bool writeLastSave(SettingsStore& store, const std::string& baseName)
{
    return store.writeText(settingsSection, "lastSave", baseName);
}

namespace {

const std::string recentSection = "Recent File List";

std::string recentKey(std::size_t i)
{
    // Keys count from 1, so index 0 is "File1".
    return "File" + std::to_string(i + 1);
}

}  // namespace

std::vector<std::string> readRecentFiles(const SettingsStore& store, std::size_t count)
{
    std::vector<std::string> files;
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<std::string> file = store.readText(recentSection, recentKey(i));
        if (!file || file->empty())
            break;
        files.push_back(*file);
    }
    return files;
}

// Entries past the list are emptied, so a shorter list reads back as it is.
bool writeRecentFiles(SettingsStore& store, const std::vector<std::string>& files)
{
    bool ok = true;
    std::size_t i = 0;
    // The write stands before "&& ok" so that it still runs after an earlier one failed.
    for (; i < files.size(); ++i)
        ok = store.writeText(recentSection, recentKey(i), files[i]) && ok;
    // Goes on from the same i: with four stored and two given, File3 and File4 are emptied.
    for (; store.readText(recentSection, recentKey(i)); ++i)
        ok = store.writeText(recentSection, recentKey(i), "") && ok;
    return ok;
}

std::string dialogFolder(const std::string& storedPath)
{
    return std::filesystem::path(storedPath).parent_path().string();
}
