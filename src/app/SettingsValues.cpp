/*
 * Stores bools, ints, doubles and colours as fixed-size binary values in one section of the
 * settings store. The typed functions convert to and from a plain local where needed, and
 * readFixed and writeFixed move the bytes, which are in the machine's own order.
 */
#include "app/SettingsValues.h"

#include <cstdint>
#include <cstring>

// The stored sizes depend on these types, so a platform where they differ must not compile.
static_assert(sizeof(std::int32_t) == 4 && sizeof(double) == 8 && sizeof(float) == 4);

namespace {

// Copies the stored bytes into out when there are exactly size of them.
bool readFixed(const SettingsStore& store, const std::string& key, void* out, std::size_t size)
{
    const std::optional<SettingsStore::Bytes> bytes = store.readBinary(settingsSection, key);
    // The size is the only type check: an int is not accepted as a double, but any 4-byte value
    // would pass as an int.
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
    // Read as a byte rather than into the bool, since a stored byte may be something other than 0
    // or 1; any nonzero byte means true.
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
    // Can read straight into out because readFixed writes nothing unless the size matches.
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
    // The array fixes the order and the 12 bytes that readColor expects, whatever the layout of
    // Vec3.
    const float rgb[3] = {value.x, value.y, value.z};
    return writeFixed(store, key, rgb, sizeof rgb);
}
