/*
 * Copies the viewer's settings between the store and the objects that use them while the program
 * runs. Loading goes through read functions that leave their target alone when a key is missing or
 * has the wrong size, so current values act as the defaults. Saving writes the full set under the
 * same keys, and a key spelt differently on the two sides would never be read back. Numbers held
 * as float are stored as double and narrowed again on loading.
 */
#include "app/Settings.h"

#include "viewer/OrbitCamera.h"
#include "render/RenderSettings.h"
#include "render/SceneLight.h"
#include "app/SettingsValues.h"

namespace {

// Forms the keys of a light's parts, for example "light1" with "_bright" gives "light1_bright".
std::string lightKey(const std::string& light, const char* suffix)
{
    std::string key = light;
    key += suffix;
    return key;
}

// Float owners keep a stored double narrowed.
bool readFloat(const SettingsStore& store, const std::string& key, float& out)
{
    // The value is stored as 8 bytes, so it cannot be read straight into a float; out changes only
    // after the read succeeded.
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
    // Both planes are read into locals first, so when only one of them is stored it is dropped and
    // the camera keeps its pair.
    double maxZ = 0;
    if (readDouble(store, "minZ", minZ) && readDouble(store, "maxZ", maxZ)) {
        camera.minZ = minZ;
        camera.maxZ = maxZ;
    }
    readDouble(store, "angle", camera.angle);
    // Goes through the camera's setter instead of the field, and only when a distance is stored;
    // the initial 0 is never applied.
    double distance = 0;
    if (readDouble(store, "distance", distance))
        camera.SetDistance(distance);
}

void loadVectors(const SettingsStore& store, VectorSettings& vectors)
{
    // The limits are doubles and are read in place; the three lengths are floats and need
    // readFloat. Each value stands alone, so one missing key does not affect the others.
    readDouble(store, "maxVelocity", vectors.maxVelocity);
    readDouble(store, "maxRVelocity", vectors.maxRVelocity);
    readDouble(store, "maxFieldVector", vectors.maxFieldVector);
    readFloat(store, "transVelocityLength", vectors.transVelocityLength);
    readFloat(store, "rotVelocityLength", vectors.rotVelocityLength);
    readFloat(store, "fieldVelocityLength", vectors.fieldVelocityLength);
}

void loadView(const SettingsStore& store, const SettingsOwners& owners)
{
    // These keys belong to different owners: the camera, the render settings and the frame rate
    // flag. Their writes are in saveSettings itself.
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
    // Starts from the current light, so a part that is not stored keeps its value. If the flag
    // under the bare name is missing, the copy is discarded and even a stored position is ignored.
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
    // The flag and the colours are independent; a stored colour is loaded even when the flag is
    // off.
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
    // Written from the field, but loadCamera hands it back through SetDistance.
    writeDouble(store, "distance", camera.distance);
}

void saveVectors(SettingsStore& store, const VectorSettings& vectors)
{
    writeDouble(store, "maxVelocity", vectors.maxVelocity);
    writeDouble(store, "maxRVelocity", vectors.maxRVelocity);
    writeDouble(store, "maxFieldVector", vectors.maxFieldVector);
    // Widening a float to double is exact, so narrowing it in readFloat gives the same float.
    // Writing 4 bytes instead would make readDouble reject the size.
    writeDouble(store, "transVelocityLength", vectors.transVelocityLength);
    writeDouble(store, "rotVelocityLength", vectors.rotVelocityLength);
    writeDouble(store, "fieldVelocityLength", vectors.fieldVelocityLength);
}

void saveLight(SettingsStore& store, const std::string& name, const SceneLight& light)
{
    // loadLight needs this flag to accept any of the other parts, so it is written for a disabled
    // light too.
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
    // A setting added here needs a matching read in one of the load functions, with the same key
    // and the same stored type.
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
