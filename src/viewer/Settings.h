#pragma once

#include "data/Vec3.h"
#include "platform/SettingsStore.h"

#include <string>
#include <vector>

// The section every viewer setting lives in.
inline const std::string settingsSection = "Last Config";

// Values of settingsSection, written as text a user can edit: bool 0 or 1,
// an int, a double, a colour as three floats, each reading back as itself.
// A read is true, and sets out, only when the key holds exactly such text, or
// the binary form of earlier versions (bool 1 byte, int 4, double 8, colour
// three floats); otherwise out is unchanged.
bool readBool(const SettingsStore& store, const std::string& key, bool& out);
bool readInt(const SettingsStore& store, const std::string& key, int& out);
bool readDouble(const SettingsStore& store, const std::string& key, double& out);
bool readColor(const SettingsStore& store, const std::string& key, Vec3& out);

bool writeBool(SettingsStore& store, const std::string& key, bool value);
bool writeInt(SettingsStore& store, const std::string& key, int value);
bool writeDouble(SettingsStore& store, const std::string& key, double value);
bool writeColor(SettingsStore& store, const std::string& key, const Vec3& value);

class OrbitCamera;
struct RenderSettings;
struct SceneLight;

// Where the stored settings live while the program runs.
struct SettingsOwners {
    OrbitCamera& camera;
    RenderSettings& render;
    // Stored as "light1" and "light2".
    SceneLight& light1;
    SceneLight& light2;
    bool& showFps;
    // MB the frames of a run may take before it is streamed; 0 for the default.
    double& memoryBudgetMB;
    // Loads keep a run's index in the cache folder and open from it.
    bool& keepIndex;
    // The up axis chosen in Scene Options (0, 1, 2; -1: by the run's format).
    int& chosenUpAxis;
    // Maxima typed in Scene Options hold over the next runs' own.
    bool& maximaFixed;
};

// Applies every stored value that is present with its right size and
// usable (finite, in its range); anything else keeps its current value.
// Returns the keys whose values were unusable, in the order read.
std::vector<std::string> loadSettings(const SettingsStore& store, const SettingsOwners& owners);
// The one line, with its line end, that names those keys; empty when there
// are none.
std::string unusableSettingsMessage(const std::vector<std::string>& keys);
// Writes every setting, floats widened to double.
void saveSettings(SettingsStore& store, const SettingsOwners& owners);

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
