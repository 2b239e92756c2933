#pragma once

#include "app/SettingsStore.h"
#include "data/Vec3.h"

#include <string>

// The section every viewer setting lives in.
inline const std::string settingsSection = "Last Config";

// Values of settingsSection with fixed sizes: bool 1 byte, int 4, double 8,
// colour 12 (three floats). A read is true, and sets out, only when the key
// holds a binary value of exactly that size; otherwise out is unchanged.
bool readBool(const SettingsStore& store, const std::string& key, bool& out);
bool readInt(const SettingsStore& store, const std::string& key, int& out);
bool readDouble(const SettingsStore& store, const std::string& key, double& out);
bool readColor(const SettingsStore& store, const std::string& key, Vec3& out);

bool writeBool(SettingsStore& store, const std::string& key, bool value);
bool writeInt(SettingsStore& store, const std::string& key, int value);
bool writeDouble(SettingsStore& store, const std::string& key, double value);
bool writeColor(SettingsStore& store, const std::string& key, const Vec3& value);
