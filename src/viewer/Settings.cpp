#include "viewer/Settings.h"

#include "render/RenderSettings.h"
#include "render/SceneLight.h"
#include "viewer/OrbitCamera.h"

#include <cstdint>
#include <cstring>
#include <filesystem>

static_assert(sizeof(std::int32_t) == 4 && sizeof(double) == 8 && sizeof(float) == 4);

namespace {

// Copies the stored bytes into out when there are exactly size of them.
bool readFixed(const SettingsStore& store, const std::string& key, void* out, std::size_t size)
{
    const std::optional<SettingsStore::Bytes> bytes = store.readBinary(settingsSection, key);
    if (!bytes || bytes->size() != size)
        return false;
    std::memcpy(out, bytes->data(), size);
    return true;
}

bool writeFixed(SettingsStore& store, const std::string& key, const void* value, std::size_t size)
{
    const auto* first = static_cast<const unsigned char*>(value);
    return store.writeBinary(settingsSection, key, SettingsStore::Bytes(first, first + size));
}

}  // namespace

bool readBool(const SettingsStore& store, const std::string& key, bool& out)
{
    unsigned char byte = 0;
    if (!readFixed(store, key, &byte, 1))
        return false;
    out = byte != 0;
    return true;
}

bool readInt(const SettingsStore& store, const std::string& key, int& out)
{
    std::int32_t value = 0;
    if (!readFixed(store, key, &value, sizeof value))
        return false;
    out = value;
    return true;
}

bool readDouble(const SettingsStore& store, const std::string& key, double& out)
{
    return readFixed(store, key, &out, sizeof out);
}

bool readColor(const SettingsStore& store, const std::string& key, Vec3& out)
{
    float rgb[3];
    if (!readFixed(store, key, rgb, sizeof rgb))
        return false;
    out = {rgb[0], rgb[1], rgb[2]};
    return true;
}

bool writeBool(SettingsStore& store, const std::string& key, bool value)
{
    const unsigned char byte = value ? 1 : 0;
    return writeFixed(store, key, &byte, 1);
}

bool writeInt(SettingsStore& store, const std::string& key, int value)
{
    const std::int32_t stored = value;
    return writeFixed(store, key, &stored, sizeof stored);
}

bool writeDouble(SettingsStore& store, const std::string& key, double value)
{
    return writeFixed(store, key, &value, sizeof value);
}

bool writeColor(SettingsStore& store, const std::string& key, const Vec3& value)
{
    const float rgb[3] = {value.x, value.y, value.z};
    return writeFixed(store, key, rgb, sizeof rgb);
}

namespace {

std::string lightKey(const std::string& light, const char* suffix)
{
    std::string key = light;
    key += suffix;
    return key;
}

// Float owners keep a stored double narrowed.
bool readFloat(const SettingsStore& store, const std::string& key, float& out)
{
    double value = 0;
    if (!readDouble(store, key, value))
        return false;
    out = static_cast<float>(value);
    return true;
}

void loadCamera(const SettingsStore& store, OrbitCamera& camera)
{
    // One plane without the other could invert the depth range.
    double minZ = 0;
    double maxZ = 0;
    if (readDouble(store, "minZ", minZ) && readDouble(store, "maxZ", maxZ)) {
        camera.minZ = minZ;
        camera.maxZ = maxZ;
    }
    readDouble(store, "angle", camera.angle);
    double distance = 0;
    if (readDouble(store, "distance", distance))
        camera.SetDistance(distance);
}

void loadVectors(const SettingsStore& store, VectorSettings& vectors)
{
    readDouble(store, "maxVelocity", vectors.maxVelocity);
    readDouble(store, "maxRVelocity", vectors.maxRVelocity);
    readDouble(store, "maxFieldVector", vectors.maxFieldVector);
    readFloat(store, "transVelocityLength", vectors.transVelocityLength);
    readFloat(store, "rotVelocityLength", vectors.rotVelocityLength);
    readFloat(store, "fieldVelocityLength", vectors.fieldVelocityLength);
}

void loadView(const SettingsStore& store, const SettingsOwners& owners)
{
    readInt(store, "pathLength", owners.render.pathLength);
    readBool(store, "flipAxis", owners.camera.flipAxis);
    readInt(store, "projection", owners.camera.projection);
    readBool(store, "showFPS", owners.showFps);
    readFloat(store, "lineWidth", owners.render.lineWidth);
    readFloat(store, "pointSize", owners.render.pointSize);
}

// The light changes as a whole, and only when its enabled flag is stored.
void loadLight(const SettingsStore& store, const std::string& name, SceneLight& light)
{
    SceneLight stored = light;
    if (!readBool(store, name, stored.enabled))
        return;
    readFloat(store, lightKey(name, "X"), stored.position.x);
    readFloat(store, lightKey(name, "Y"), stored.position.y);
    readFloat(store, lightKey(name, "Z"), stored.position.z);
    readDouble(store, lightKey(name, "_bright"), stored.brightness);
    readBool(store, lightKey(name, "_point"), stored.positional);
    light = stored;
}

void loadColors(const SettingsStore& store, RenderSettings& render)
{
    readBool(store, "useMarkColor", render.useMarkColor);
    readColor(store, "markColor", render.markColor);
    readColor(store, "pathColor1", render.pathColor1);
    readColor(store, "pathColor2", render.pathColor2);
}

void saveCamera(SettingsStore& store, const OrbitCamera& camera)
{
    writeDouble(store, "angle", camera.angle);
    writeDouble(store, "minZ", camera.minZ);
    writeDouble(store, "maxZ", camera.maxZ);
    writeDouble(store, "distance", camera.distance);
}

void saveVectors(SettingsStore& store, const VectorSettings& vectors)
{
    writeDouble(store, "maxVelocity", vectors.maxVelocity);
    writeDouble(store, "maxRVelocity", vectors.maxRVelocity);
    writeDouble(store, "maxFieldVector", vectors.maxFieldVector);
    writeDouble(store, "transVelocityLength", vectors.transVelocityLength);
    writeDouble(store, "rotVelocityLength", vectors.rotVelocityLength);
    writeDouble(store, "fieldVelocityLength", vectors.fieldVelocityLength);
}

void saveLight(SettingsStore& store, const std::string& name, const SceneLight& light)
{
    writeBool(store, name, light.enabled);
    writeDouble(store, lightKey(name, "X"), light.position.x);
    writeDouble(store, lightKey(name, "Y"), light.position.y);
    writeDouble(store, lightKey(name, "Z"), light.position.z);
    writeDouble(store, lightKey(name, "_bright"), light.brightness);
    writeBool(store, lightKey(name, "_point"), light.positional);
}

}  // namespace

void loadSettings(const SettingsStore& store, const SettingsOwners& owners)
{
    loadCamera(store, owners.camera);
    loadVectors(store, owners.render.vectors);
    loadView(store, owners);
    loadLight(store, "light1", owners.light1);
    loadLight(store, "light2", owners.light2);
    loadColors(store, owners.render);
}

void saveSettings(SettingsStore& store, const SettingsOwners& owners)
{
    saveCamera(store, owners.camera);
    saveVectors(store, owners.render.vectors);
    writeInt(store, "pathLength", owners.render.pathLength);
    writeBool(store, "flipAxis", owners.camera.flipAxis);
    writeBool(store, "showFPS", owners.showFps);
    writeInt(store, "projection", owners.camera.projection);
    saveLight(store, "light1", owners.light1);
    saveLight(store, "light2", owners.light2);
    writeDouble(store, "lineWidth", owners.render.lineWidth);
    writeDouble(store, "pointSize", owners.render.pointSize);
    writeBool(store, "useMarkColor", owners.render.useMarkColor);
    writeColor(store, "markColor", owners.render.markColor);
    writeColor(store, "pathColor1", owners.render.pathColor1);
    writeColor(store, "pathColor2", owners.render.pathColor2);
}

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

namespace {

const std::string recentSection = "Recent File List";

std::string recentKey(std::size_t i)
{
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
    for (; i < files.size(); ++i)
        ok = store.writeText(recentSection, recentKey(i), files[i]) && ok;
    for (; store.readText(recentSection, recentKey(i)); ++i)
        ok = store.writeText(recentSection, recentKey(i), "") && ok;
    return ok;
}

std::string dialogFolder(const std::string& storedPath)
{
    return std::filesystem::path(storedPath).parent_path().string();
}
