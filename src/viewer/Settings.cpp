/*
 * Moves the viewer's settings between a SettingsStore and the live objects that SettingsOwners
 * refers to. Values are written as text by writeNumbers and read by readNumbers, with a fixed-size
 * binary form as the fallback. loadSettings passes one Loader through the load functions; it
 * checks a value's range before the value reaches its owner, and collects the refused keys.
 * saveSettings writes under the same key names, so a key changed on one side must change on the
 * other. Recent files live in a section of their own as numbered entries.
 */
#include "viewer/Settings.h"

#include "render/RenderSettings.h"
#include "render/SceneLight.h"
#include "viewer/OrbitCamera.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>

// The binary form is copied byte for byte into these types, so a platform with other sizes must
// fail to build rather than misread it.
static_assert(sizeof(std::int32_t) == 4 && sizeof(double) == 8 && sizeof(float) == 4);

namespace {

// Copies the stored bytes into out when there are exactly size of them:
// the form settings were written in before they were text.
bool readFixed(const SettingsStore& store, const std::string& key, void* out, std::size_t size)
{
    const std::optional<SettingsStore::Bytes> bytes = store.readBinary(settingsSection, key);
    // The size must match before the copy: a shorter value would be read past its end, a longer
    // one would lose its tail.
    if (!bytes || bytes->size() != size)
        return false;
    std::memcpy(out, bytes->data(), size);
    return true;
}

// The stored text's numbers, when it is exactly `count` of them.
template <typename T>
bool readNumbers(const SettingsStore& store, const std::string& key, T* out, int count)
{
    const std::optional<std::string> text = store.readText(settingsSection, key);
    if (!text)
        return false;
    const char* p = text->data();
    const char* end = p + text->size();
    for (int i = 0; i < count; ++i) {
        // from_chars does not skip leading blanks itself. Only spaces are skipped, and only before
        // a number, so a tab or a trailing space makes the text unreadable.
        while (p < end && *p == ' ')
            ++p;
        // from_chars ignores the locale, so the decimal sign is a point on every system. A number
        // too large for T is an error here too.
        const std::from_chars_result r = std::from_chars(p, end, out[i]);
        if (r.ec != std::errc())
            return false;
        p = r.ptr;
    }
    // Leftover text refuses the whole value: "1.5" read as an int stops at the point, and a colour
    // with four numbers stops before the fourth.
    return p == end;
}

// Numbers as text that reads back to the same value.
template <typename T>
bool writeNumbers(SettingsStore& store, const std::string& key, const T* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        // to_chars without a format gives the shortest text that reads back to the same value. For
        // a double that is at most 24 characters, so 64 are ample for the types used here.
        char number[64];
        const std::to_chars_result r = std::to_chars(number, number + sizeof number, values[i]);
        // The space goes before the second and later numbers only, since readNumbers refuses a
        // trailing one.
        text += i > 0 ? " " : "";
        text.append(number, r.ptr);
    }
    return store.writeText(settingsSection, key, text);
}

}  // namespace

bool readBool(const SettingsStore& store, const std::string& key, bool& out)
{
    int value = 0;
    unsigned char byte = 0;
    // As text only 0 and 1 are truth values; a text such as "2" falls through to the one-byte
    // form.
    if (readNumbers(store, key, &value, 1) && (value == 0 || value == 1)) {
        out = value != 0;
        return true;
    }
    if (!readFixed(store, key, &byte, 1))
        return false;
    out = byte != 0;
    return true;
}

bool readInt(const SettingsStore& store, const std::string& key, int& out)
{
    // The binary form has exactly four bytes, hence the fixed-width type. It also bounds the text:
    // 3000000000 does not fit and is not read.
    std::int32_t value = 0;
    if (!readNumbers(store, key, &value, 1) && !readFixed(store, key, &value, sizeof value))
        return false;
    out = value;
    return true;
}

bool readDouble(const SettingsStore& store, const std::string& key, double& out)
{
    // Text is tried first; the eight-byte form is looked at only when the text is not exactly one
    // number.
    return readNumbers(store, key, &out, 1) || readFixed(store, key, &out, sizeof out);
}

bool readColor(const SettingsStore& store, const std::string& key, Vec3& out)
{
    float rgb[3];
    if (!readNumbers(store, key, rgb, 3) && !readFixed(store, key, rgb, sizeof rgb))
        return false;
    out = {rgb[0], rgb[1], rgb[2]};
    return true;
}

bool writeBool(SettingsStore& store, const std::string& key, bool value)
{
    // Written through an int so that the text is the 0 or 1 that readBool accepts.
    const int number = value ? 1 : 0;
    return writeNumbers(store, key, &number, 1);
}

bool writeInt(SettingsStore& store, const std::string& key, int value)
{
    return writeNumbers(store, key, &value, 1);
}

bool writeDouble(SettingsStore& store, const std::string& key, double value)
{
    return writeNumbers(store, key, &value, 1);
}

bool writeColor(SettingsStore& store, const std::string& key, const Vec3& value)
{
    // Kept as floats so that the text stays short: 0.1f is written as "0.1", not as the long
    // digits of its double.
    const float rgb[3] = {value.x, value.y, value.z};
    return writeNumbers(store, key, rgb, 3);
}

namespace {

std::string lightKey(const std::string& light, const char* suffix)
{
    // The light's name is the prefix: "light1" with "X" gives "light1X", with "_bright" it gives
    // "light1_bright".
    std::string key = light;
    key += suffix;
    return key;
}

// Ranges of the stored values: only what is impossible or would harm the
// picture is refused, never a value that is merely unusual.
bool anyNumber(double v)
{
    // Needed because from_chars also accepts "inf" and "nan" as numbers.
    return std::isfinite(v);
}

// GL computes in single precision; false for NaN too.
bool singlePrecision(double v)
{
    return std::abs(v) <= std::numeric_limits<float>::max();
}

// A size or distance GL can draw with.
bool positiveSize(double v)
{
    return v > 0 && singlePrecision(v);
}

// gluPerspective degenerates at 0 and turns over at 180 degrees.
bool fieldOfView(double v)
{
    return v > 0 && v < 180;
}

bool projectionMode(int v)
{
    return v >= 0 && v <= 4;
}

bool upAxis(int v)
{
    // -1 is a real choice, the axis given by the run's format, and must stay readable.
    return v >= -1 && v <= 2;
}

// Far longer than any run; more is a typing slip or a damaged file.
constexpr int kLongestPath = 1000000;

bool pathFrames(int v)
{
    return v >= 0 && v <= kLongestPath;
}

// The program makes colours 0..1 only; past that a stored one is no colour.
bool colour(const Vec3& c)
{
    // Both comparisons are false for NaN, so a colour with a NaN part is refused as well.
    auto unit = [](float x) { return x >= 0 && x <= 1; };
    return unit(c.x) && unit(c.y) && unit(c.z);
}

// Any stored byte is a truth value.
bool anyTruth(bool)
{
    return true;
}

// Reads keys for one load and remembers the ones whose values it refused.
class Loader {
public:
    // Only a reference is kept, so the store must outlive the Loader.
    explicit Loader(const SettingsStore& store) : store_(store) {}

    // True, with out set, when the key holds a value of the right size that
    // `usable` accepts; a refused value is named and leaves out unchanged.
    template <typename T, typename Usable>
    bool take(bool (*read)(const SettingsStore&, const std::string&, T&), const std::string& key, T& out, Usable usable)
    {
        // Reading goes into a local copy, so the owner never sees a value that was read but then
        // refused.
        T value = out;
        // A key that is missing or cannot be read is passed over without being named; only values
        // that were read and found unusable are reported.
        if (!read(store_, key, value))
            return false;
        if (!usable(value)) {
            refuse(key);
            return false;
        }
        out = value;
        return true;
    }

    // Float owners keep a stored double narrowed.
    template <typename Usable>
    bool takeFloat(const std::string& key, float& out, Usable usable)
    {
        double value = 0;
        // The range is checked on the double, before the cast, because converting a double beyond
        // float's range is undefined. 1e39, for example, is refused here.
        if (!take(readDouble, key, value, [usable](double v) { return singlePrecision(v) && usable(v); }))
            return false;
        out = static_cast<float>(value);
        return true;
    }

    // Public so that a caller can also refuse values that are fine alone but not together, as
    // loadCamera does with the planes.
    void refuse(const std::string& key) { refused_.push_back(key); }
    std::vector<std::string> refused() const { return refused_; }

private:
    const SettingsStore& store_;
    std::vector<std::string> refused_;
};

void loadCamera(Loader& in, OrbitCamera& camera)
{
    // One plane without the other could invert the depth range.
    double minZ = 0;
    // Both planes are read into locals and reach the camera only as a valid pair. With just one of
    // them usable, the camera keeps its current two.
    double maxZ = 0;
    bool nearPlane = in.take(readDouble, "minZ", minZ, positiveSize);
    bool farPlane = in.take(readDouble, "maxZ", maxZ, positiveSize);
    // Stored planes of 10 and 5 each pass positiveSize, but near would lie beyond far, so both
    // keys are named. Equal planes are refused too.
    if (nearPlane && farPlane && minZ >= maxZ) {
        in.refuse("minZ");
        in.refuse("maxZ");
    } else if (nearPlane && farPlane) {
        camera.minZ = minZ;
        camera.maxZ = maxZ;
    }
    in.take(readDouble, "angle", camera.angle, fieldOfView);
    double distance = 0;
    // The distance goes through SetDistance instead of straight into the field, unlike the angle
    // above.
    if (in.take(readDouble, "distance", distance, positiveSize))
        camera.SetDistance(distance);
}

// The maxima only divide, in double; a zero or negative one is the user's choice.
void loadVectors(Loader& in, VectorSettings& vectors)
{
    in.take(readDouble, "maxVelocity", vectors.maxVelocity, anyNumber);
    in.take(readDouble, "maxRVelocity", vectors.maxRVelocity, anyNumber);
    in.take(readDouble, "maxFieldVector", vectors.maxFieldVector, anyNumber);
    in.takeFloat("transVelocityLength", vectors.transVelocityLength, anyNumber);
    in.takeFloat("rotVelocityLength", vectors.rotVelocityLength, anyNumber);
    in.takeFloat("fieldVelocityLength", vectors.fieldVelocityLength, anyNumber);
}

void loadView(Loader& in, const SettingsOwners& owners)
{
    in.take(readInt, "pathLength", owners.render.pathLength, pathFrames);
    in.take(readBool, "flipAxis", owners.camera.flipAxis, anyTruth);
    in.take(readInt, "projection", owners.camera.projection, projectionMode);
    in.take(readBool, "showFPS", owners.showFps, anyTruth);
    in.takeFloat("lineWidth", owners.render.lineWidth, positiveSize);
    in.takeFloat("pointSize", owners.render.pointSize, positiveSize);
    // positiveSize refuses 0, the mark for the default budget, so saveSettings must not write it.
    in.take(readDouble, "memoryBudgetMB", owners.memoryBudgetMB, positiveSize);
    in.take(readBool, "keepIndex", owners.keepIndex, anyTruth);
    in.take(readInt, "upAxis", owners.chosenUpAxis, upAxis);
    // This must follow the read above. It acts on the value now held, whether just loaded or there
    // before; -1 leaves the camera's axis as it is.
    if (owners.chosenUpAxis >= 0)
        owners.camera.SetUpAxis(owners.chosenUpAxis);
    in.take(readBool, "autoDepth", owners.camera.autoDepth, anyTruth);
    in.take(readBool, "maximaFixed", owners.maximaFixed, anyTruth);
    in.take(readBool, "drawLegend", owners.render.drawLegend, anyTruth);
    in.take(readBool, "drawTimeLabel", owners.render.drawTimeLabel, anyTruth);
}

// The light changes as a whole, and only when its enabled flag is stored.
void loadLight(Loader& in, const std::string& name, SceneLight& light)
{
    // Works on a copy that starts from the current light. A refused part, say light1Y, keeps its
    // current value while the other parts still apply.
    SceneLight stored = light;
    // Without a readable flag the light's other keys are not even looked at, so they cannot be
    // reported as refused either.
    if (!in.take(readBool, name, stored.enabled, anyTruth))
        return;
    in.takeFloat(lightKey(name, "X"), stored.position.x, anyNumber);
    in.takeFloat(lightKey(name, "Y"), stored.position.y, anyNumber);
    in.takeFloat(lightKey(name, "Z"), stored.position.z, anyNumber);
    in.take(readDouble, lightKey(name, "_bright"), stored.brightness, singlePrecision);
    in.take(readBool, lightKey(name, "_point"), stored.positional, anyTruth);
    light = stored;
}

void loadColors(Loader& in, RenderSettings& render)
{
    in.take(readBool, "useMarkColor", render.useMarkColor, anyTruth);
    in.take(readColor, "markColor", render.markColor, colour);
    in.take(readColor, "pathColor1", render.pathColor1, colour);
    in.take(readColor, "pathColor2", render.pathColor2, colour);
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
    // The lengths are floats and widen to double exactly, so takeFloat narrows them back to the
    // same value. The text is longer for it: 0.1f becomes 0.10000000149011612.
    writeDouble(store, "transVelocityLength", vectors.transVelocityLength);
    writeDouble(store, "rotVelocityLength", vectors.rotVelocityLength);
    writeDouble(store, "fieldVelocityLength", vectors.fieldVelocityLength);
}

void saveLight(SettingsStore& store, const std::string& name, const SceneLight& light)
{
    // The light's bare name is the key of its enabled flag, the one loadLight requires before it
    // reads the rest.
    writeBool(store, name, light.enabled);
    writeDouble(store, lightKey(name, "X"), light.position.x);
    writeDouble(store, lightKey(name, "Y"), light.position.y);
    writeDouble(store, lightKey(name, "Z"), light.position.z);
    writeDouble(store, lightKey(name, "_bright"), light.brightness);
    writeBool(store, lightKey(name, "_point"), light.positional);
}

}  // namespace

std::vector<std::string> loadSettings(const SettingsStore& store, const SettingsOwners& owners)
{
    // One Loader serves all the calls below, so their order is the order of the returned keys.
    Loader in(store);
    loadCamera(in, owners.camera);
    loadVectors(in, owners.render.vectors);
    loadView(in, owners);
    loadLight(in, "light1", owners.light1);
    loadLight(in, "light2", owners.light2);
    loadColors(in, owners.render);
    return in.refused();
}

std::string unusableSettingsMessage(const std::vector<std::string>& keys)
{
    if (keys.empty())
        return "";
    // For the keys minZ and maxZ the line ends in "ignored unusable values for minZ, maxZ".
    std::string text = "granulux: settings: ignored unusable values for ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += keys[i];
    }
    return text + "\n";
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
    // 0 stands for the default, and loadView would refuse it and report the key at the next start,
    // so only a positive budget is written.
    if (owners.memoryBudgetMB > 0)
        writeDouble(store, "memoryBudgetMB", owners.memoryBudgetMB);
    writeBool(store, "keepIndex", owners.keepIndex);
    // Written even when it is -1, which upAxis accepts on loading.
    writeInt(store, "upAxis", owners.chosenUpAxis);
    writeBool(store, "autoDepth", owners.camera.autoDepth);
    writeBool(store, "maximaFixed", owners.maximaFixed);
    writeBool(store, "drawLegend", owners.render.drawLegend);
    writeBool(store, "drawTimeLabel", owners.render.drawTimeLabel);
}

namespace {

std::string readText(const SettingsStore& store, const std::string& key)
{
    // A key that was never stored and one stored as empty text look the same to callers.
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
    // Indexes count from 0 but keys from 1: the newest file is "File1".
    return "File" + std::to_string(i + 1);
}

}  // namespace

std::vector<std::string> readRecentFiles(const SettingsStore& store, std::size_t count)
{
    std::vector<std::string> files;
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<std::string> file = store.readText(recentSection, recentKey(i));
        // The first missing or empty entry ends the list, so nothing after a gap is returned. This
        // is what lets writeRecentFiles shorten a list by emptying entries.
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
    // The write stands before "&& ok" so that it still runs after an earlier one has failed; the
    // other way round, one failure would skip the rest.
    for (; i < files.size(); ++i)
        ok = store.writeText(recentSection, recentKey(i), files[i]) && ok;
    // Goes on from the index the first loop reached until a key does not exist. When three entries
    // shrink to one, File2 and File3 are emptied and reading stops at File2.
    for (; store.readText(recentSection, recentKey(i)); ++i)
        ok = store.writeText(recentSection, recentKey(i), "") && ok;
    return ok;
}

std::string dialogFolder(const std::string& storedPath)
{
    // "runs/a.dat" gives "runs", while a bare "a.dat" gives an empty folder.
    return std::filesystem::path(storedPath).parent_path().string();
}
