// The settings file: the store reads it as the program starts, the viewer
// takes its values, recent files and last names from it; and whatever it
// parses to is written and read back unchanged.

#include "FuzzSupport.h"

#include "app/FileSettingsStore.h"
#include "render/RenderSettings.h"
#include "render/SceneLight.h"
#include "viewer/OrbitCamera.h"
#include "viewer/Settings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

void readAsTheViewerDoes(const FileSettingsStore& store)
{
    OrbitCamera camera;
    camera.SetViewDefaults();
    RenderSettings render;
    SceneLight light1{true, {0.25f, 0.25f, 0.1f}, 1.0, false};
    SceneLight light2{true, {-0.3f, -0.2f, 0.075f}, 0.5, false};
    bool showFps = false;
    double memoryBudgetMB = 0;
    bool keepIndex = false;
    int chosenUpAxis = -1;
    bool maximaFixed = false;
    unusableSettingsMessage(loadSettings(
        store, {camera, render, light1, light2, showFps, memoryBudgetMB, keepIndex, chosenUpAxis, maximaFixed}));
    readRecentFiles(store, 8);
    readLastLoad(store);
    readLastSave(store);
}

// The file groups entries by section, so only the entries, not their order,
// must come back.
std::vector<std::string> sortedEntries(const std::vector<SettingsEntry>& entries)
{
    std::vector<std::string> lines;
    for (const SettingsEntry& e : entries)
        lines.push_back(e.section + '\0' + e.key + '\0' + (e.binary ? "b" : "t") + e.value);
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = inputFolder() + "/settings";
    std::filesystem::create_directories(folder);
    writeInput("settings/settings.ini", inputText(data, size));
    readAsTheViewerDoes(FileSettingsStore(folder));
    const SettingsEntries entries = parseSettings(std::string(inputText(data, size)));
    if (sortedEntries(parseSettings(formatSettings(entries)).list()) != sortedEntries(entries.list()))
        std::abort();
    return 0;
}
