// The settings file: the store reads it as the program starts, the viewer
// takes its values, recent files and last names from it; and whatever it
// parses to is written and read back unchanged.

#include "FuzzSupport.h"

#include "app/FileSettingsStore.h"
#include "render/RenderSettings.h"
#include "render/SceneLight.h"
#include "viewer/OrbitCamera.h"
#include "viewer/Settings.h"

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
    unusableSettingsMessage(loadSettings(store, {camera, render, light1, light2, showFps}));
    readRecentFiles(store, 8);
    readLastLoad(store);
    readLastSave(store);
}

bool sameEntries(const std::vector<SettingsEntry>& a, const std::vector<SettingsEntry>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].section != b[i].section || a[i].key != b[i].key || a[i].binary != b[i].binary ||
            a[i].value != b[i].value)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = inputFolder() + "/settings";
    std::filesystem::create_directories(folder);
    writeInput("settings/settings.ini", inputText(data, size));
    readAsTheViewerDoes(FileSettingsStore(folder));
    const std::vector<SettingsEntry> entries = parseSettings(std::string(inputText(data, size)));
    if (!sameEntries(parseSettings(formatSettings(entries)), entries))
        std::abort();
    return 0;
}
