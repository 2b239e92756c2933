#include "SettingsPaths.h"

#include "SettingsValues.h"

#include <filesystem>

namespace {

std::string readText(const SettingsStore& store, const std::string& key)
{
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

std::string dialogFolder(const std::string& storedPath)
{
    return std::filesystem::path(storedPath).parent_path().string();
}
