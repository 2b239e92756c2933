#pragma once

#include "SettingsStore.h"

#include <string>

// The data file last opened, and the image base name (folder and name
// prefix) last confirmed; empty when never stored.
std::string readLastLoad(const SettingsStore& store);
bool writeLastLoad(SettingsStore& store, const std::string& path);
std::string readLastSave(const SettingsStore& store);
bool writeLastSave(SettingsStore& store, const std::string& baseName);

// The folder a file dialog starts in for a stored path; empty, meaning the
// platform's default, when the path has no folder part.
std::string dialogFolder(const std::string& storedPath);
