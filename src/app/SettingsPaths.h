#pragma once

#include "app/SettingsStore.h"

#include <string>
#include <vector>

// The data file last opened, and the image base name (folder and name
// prefix) last confirmed; empty when never stored.
std::string readLastLoad(const SettingsStore& store);
bool writeLastLoad(SettingsStore& store, const std::string& path);
std::string readLastSave(const SettingsStore& store);
bool writeLastSave(SettingsStore& store, const std::string& baseName);

// The File menu's recent files, newest first, at most `count` of them.
std::vector<std::string> readRecentFiles(const SettingsStore& store, std::size_t count);
bool writeRecentFiles(SettingsStore& store, const std::vector<std::string>& files);

// The folder a file dialog starts in for a stored path; empty, meaning the
// platform's default, when the path has no folder part.
std::string dialogFolder(const std::string& storedPath);
